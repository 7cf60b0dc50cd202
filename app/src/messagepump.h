#ifndef MESSAGEPUMP_H
#define MESSAGEPUMP_H

// Lets the controller library keep Qt's events flowing while it waits inside
// a call (the pause before it rolls back a failed write), so that the window
// keeps painting and a quit during the wait ends the wait and the program.
namespace MessagePump {

// Registers the event processing with the library; calling it again is
// harmless.
void install();

// True while the calling thread is processing events from inside such a
// wait.  Handlers that would talk to the controller check it: the call that
// is waiting has not finished with the port yet.
bool waiting();

} // namespace MessagePump

#endif // MESSAGEPUMP_H
