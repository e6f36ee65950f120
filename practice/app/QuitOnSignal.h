#pragma once
// SIGTERM and SIGINT end the event loop the normal way, so the sockets and the memory are
// cleaned up as after "quit". A second signal ends the process at once.
class QCoreApplication;

namespace vandrel::practice {

// Call once, after the application exists; false when the signals could not be taken.
bool QuitOnTerminationSignals(QCoreApplication& app);

} // namespace vandrel::practice
