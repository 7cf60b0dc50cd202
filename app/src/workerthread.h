#ifndef WORKERTHREAD_H
#define WORKERTHREAD_H

#include <QObject>
#include <QThread>

// Runs worker's start slot in a thread of its own.  Any of the end signals
// quits the thread and deletes the worker, and the stopped thread deletes
// itself: nobody waits for the work, so closing the window never does.  The
// caller connects what it wants from the worker's signals before this call.
template <class Worker, class... EndSignals>
void startInOwnThread(Worker *worker, void (Worker::*start)(), EndSignals... ends)
{
    auto *thread = new QThread;
    worker->moveToThread(thread);
    QObject::connect(thread, &QThread::started, worker, start);
    const auto endAt = [worker, thread](auto end) {
        QObject::connect(worker, end, thread, &QThread::quit);
        QObject::connect(worker, end, worker, &QObject::deleteLater);
    };
    (endAt(ends), ...);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

#endif // WORKERTHREAD_H
