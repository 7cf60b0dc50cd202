#include "controllergate.h"

#include "tkcmdset.h"
#include "vantorlib.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <chrono>

namespace {

// Calls that answer at once never flash the cursor or the status bar.
constexpr int kShowWaitAfterMs = 150;
// Most calls are answered within this; waiting for them without an event
// loop costs less than starting one and is too short to miss a repaint.
constexpr std::chrono::milliseconds kQuickAnswer{2};

// Set when the application was told to quit during a wait.  The library's
// pause before a rollback then ends early: the window is closing and
// nobody is left to wait for.
std::atomic<bool> quitDuringWait{false};
const ControllerGate *hookOwner = nullptr;

// Presses start things; releases only end what a press before the wait
// began, so they pass and no widget is left thinking a button is held.
bool startsSomething(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::NativeGesture:
    case QEvent::Gesture:
        return true;
    default:
        return false;
    }
}

} // namespace

ControllerGate::ControllerGate(QObject *parent)
    : QObject(parent)
{
    showWaitTimer.setSingleShot(true);
    showWaitTimer.setInterval(kShowWaitAfterMs);
    connect(&showWaitTimer, &QTimer::timeout, this, &ControllerGate::showWait);
    api_set_pump_hook(&ControllerGate::abortWaitOnQuit, nullptr);
    hookOwner = this;
    callThread = std::thread([this] { serveCalls(); });
}

ControllerGate::~ControllerGate()
{
    {
        std::lock_guard<std::mutex> lock(handOver);
        stopping = true;
    }
    handedOver.notify_all();
    callThread.join();
    if (hookOwner == this) {
        api_set_pump_hook(nullptr, nullptr);
        hookOwner = nullptr;
    }
}

quint16 ControllerGate::refused(quint16)
{
    return TKCMDSET_MUTEX_TIMEOUT_ERR;
}

int ControllerGate::abortWaitOnQuit(void *)
{
    return quitDuringWait.load() ? 1 : 0;
}

void ControllerGate::whenFree(const void *tag, std::function<void()> work)
{
    if (!calling) {
        work();
        return;
    }
    for (const auto &entry : deferred) {
        if (entry.first == tag)
            return;
    }
    deferred.emplace_back(tag, std::move(work));
}

void ControllerGate::runJob(const QString &what, const std::function<void()> &job, Waiting waiting)
{
    if (calling) {
        qWarning("controller call \"%s\" refused: \"%s\" still waits", qPrintable(what), qPrintable(waitingFor));
        return;
    }
    calling = true;
    waitingFor = what;
    quitDuringWait = false;
    hand(&job);
    if (waiting == Waiting::WithEvents)
        waitWithEvents();
    waitForReturn();

    showWaitTimer.stop();
    if (waitIsShown) {
        waitIsShown = false;
        emit waitOver();
    }
    calling = false;
    if (!deferred.empty())
        QMetaObject::invokeMethod(this, &ControllerGate::runDeferred, Qt::QueuedConnection);
}

// Leaves the loop early only when the application quits; the caller then
// waits for the call without events, as the window is going anyway.
void ControllerGate::waitWithEvents()
{
    if (returnedWithin(kQuickAnswer))
        return;
    QEventLoop loop;
    connect(this, &ControllerGate::callReturned, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    if (returned())
        return;
    // A new event loop throws away the application's posted quit events,
    // and closing the last window posts one: delivered now, it becomes a
    // quit the loop sees instead of being lost.
    QCoreApplication *app = QCoreApplication::instance();
    if (app != nullptr && app->thread() == QThread::currentThread())
        QCoreApplication::sendPostedEvents(app, QEvent::Quit);
    showWaitTimer.start();
    if (app != nullptr)
        app->installEventFilter(this);
    loop.exec();
    if (app != nullptr)
        app->removeEventFilter(this);
    if (!returned())
        quitDuringWait = true;
}

void ControllerGate::showWait()
{
    if (!calling)
        return;
    waitIsShown = true;
    emit waitShown(tr("Waiting for %1 to answer: %2").arg(controller, waitingFor));
}

void ControllerGate::runDeferred()
{
    // The call waiting now posts another run when it ends.
    if (calling)
        return;
    std::vector<std::pair<const void *, std::function<void()>>> ready;
    ready.swap(deferred);
    for (auto &entry : ready)
        entry.second();
}

bool ControllerGate::eventFilter(QObject *watched, QEvent *event)
{
    if (calling && startsSomething(event->type()))
        return true;
    return QObject::eventFilter(watched, event);
}

void ControllerGate::serveCalls()
{
    std::unique_lock<std::mutex> lock(handOver);
    for (;;) {
        handedOver.wait(lock, [this] { return stopping || pending != nullptr; });
        if (pending == nullptr)
            return;
        const std::function<void()> *job = pending;
        lock.unlock();
        (*job)();
        lock.lock();
        pending = nullptr;
        jobReturned = true;
        handedOver.notify_all();
        emit callReturned(QPrivateSignal());
    }
}

void ControllerGate::hand(const std::function<void()> *job)
{
    {
        std::lock_guard<std::mutex> lock(handOver);
        pending = job;
        jobReturned = false;
    }
    handedOver.notify_all();
}

bool ControllerGate::returnedWithin(std::chrono::milliseconds time)
{
    std::unique_lock<std::mutex> lock(handOver);
    return handedOver.wait_for(lock, time, [this] { return jobReturned; });
}

bool ControllerGate::returned()
{
    std::lock_guard<std::mutex> lock(handOver);
    return jobReturned;
}

void ControllerGate::waitForReturn()
{
    std::unique_lock<std::mutex> lock(handOver);
    handedOver.wait(lock, [this] { return jobReturned; });
}
