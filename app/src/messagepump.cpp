#include "messagepump.h"

#include "vantorlib.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace {

// Short slices keep the library's own deadline accurate.
constexpr int kSliceMs = 10;

thread_local int waitDepth = 0;

// Runs the thread's event loop for one slice.  User input stays queued until
// the waiting call returns: a click now would start a second device call
// in the middle of the first.  Painting, timers and window closing go on.
//
// An event loop started after the application was told to quit returns at
// once, and one running when it is told to quit returns early; either way the
// slice's own timer has not fired, which is how a quit is recognised.
//
// Entering an event loop discards the application's posted quit events, and
// closing the last window asks to quit by posting one.  A close handled in
// one slice would be lost when the next slice starts, leaving the program
// running with no window; delivering such a quit first turns it into a real
// quit that the new loop sees.
int processEventsSlice(void *)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app == nullptr)
        return 0;
    if (app->thread() == QThread::currentThread())
        QCoreApplication::sendPostedEvents(app, QEvent::Quit);
    bool sliceEnded = false;
    QEventLoop loop;
    QTimer::singleShot(kSliceMs, &loop, [&] {
        sliceEnded = true;
        loop.quit();
    });
    ++waitDepth;
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    --waitDepth;
    return sliceEnded ? 0 : 1;
}

} // namespace

namespace MessagePump {

void install()
{
    api_set_pump_hook(&processEventsSlice, nullptr);
}

bool waiting()
{
    return waitDepth > 0;
}

} // namespace MessagePump
