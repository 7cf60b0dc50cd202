#ifndef CONTROLLERGATE_H
#define CONTROLLERGATE_H

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The one way the window talks to the controller.  A call runs on the
// gate's own thread while the window's thread waits for it in a local event
// loop, so the window keeps painting and its timers keep running; the code
// around the call stays sequential, as if the call blocked.
//
// While a call waits, presses of keys and mouse buttons are dropped, and a
// second call is refused before it reaches the controller: a timer that
// would call it asks whenFree instead and runs once the wait is over.  A
// call that waits longer than a moment says so (waitShown, waitOver) so
// that the window can show a busy cursor and what it waits for.
class ControllerGate : public QObject
{
    Q_OBJECT

public:
    explicit ControllerGate(QObject *parent = nullptr);
    ~ControllerGate() override;

    // Who the calls go to, named in the waiting text.
    void setController(const QString &name) { controller = name; }
    bool busy() const { return calling; }

    // Runs call (a controller library call returning its status or value)
    // and returns what it returned; what names it for the waiting text.  A
    // call refused because another one waits returns the status a port in
    // use gives, or 0 for calls that return a value.
    template <class Call>
    auto run(const QString &what, Call call) -> decltype(call())
    {
        return runWaiting(what, call, Waiting::WithEvents);
    }
    // The same without running any events: for the last call of a window
    // that is going away.
    template <class Call>
    auto runWithoutEvents(const QString &what, Call call) -> decltype(call())
    {
        return runWaiting(what, call, Waiting::Blocked);
    }

    // Runs work now when no call waits, otherwise from the event loop once
    // the waiting call has ended.  Work already deferred under the same tag
    // is not deferred twice.
    void whenFree(const void *tag, std::function<void()> work);

signals:
    void waitShown(const QString &text);
    void waitOver();
    // From the gate's thread: the call handed to it has returned.
    void callReturned(QPrivateSignal);

private:
    enum class Waiting { WithEvents, Blocked };

    static quint16 refused(quint16);
    static int refused(int) { return 0; }
    // The library's wait before a rollback asks this whether to end early.
    static int abortWaitOnQuit(void *);

    template <class Call>
    auto runWaiting(const QString &what, Call &call, Waiting waiting) -> decltype(call())
    {
        decltype(call()) result = refused(decltype(call()){});
        runJob(
            what, [&] { result = call(); }, waiting);
        return result;
    }
    void runJob(const QString &what, const std::function<void()> &job, Waiting waiting);
    void waitWithEvents();
    void showWait();
    void runDeferred();
    bool eventFilter(QObject *watched, QEvent *event) override;

    void serveCalls();
    void hand(const std::function<void()> *job);
    bool returned();
    bool returnedWithin(std::chrono::milliseconds time);
    void waitForReturn();

    QString controller;
    QString waitingFor;
    bool calling = false;
    bool waitIsShown = false;
    QTimer showWaitTimer;
    std::vector<std::pair<const void *, std::function<void()>>> deferred;

    std::mutex handOver;
    std::condition_variable handedOver;
    const std::function<void()> *pending = nullptr;
    bool jobReturned = true;
    bool stopping = false;
    std::thread callThread;
};

#endif // CONTROLLERGATE_H
