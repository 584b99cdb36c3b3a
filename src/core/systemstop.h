#pragma once

class QCoreApplication;

// A stop the program did not order: the system's shut-down, a service stop, `kill`,
// Ctrl+C or a closed terminal (SIGTERM, SIGINT, SIGHUP). It is no crash: the program
// ends as its own end does. The event loop ends, the rows waiting for a store get their
// last try, and the exit code is 0.
namespace SystemStop {

// Takes the three signals over. The first thing of the start, so that no moment of it is
// left to their default (an end without the last try); the log's set-up keeps it.
void Install();

// Once the application object exists: a stop, also one that came before, ends the run
// the way the run timer does, as soon as the event loop runs.
void Watch(QCoreApplication& app);

// For the start's waits for a held store, which run no event loop of their own, and for
// its boxes and questions, which a stop closes as if answered: after a stop the start
// goes no further and changes no file; the process ends here (the last try, the log,
// exit code 0). during says what the start was at ("waits for a held store"). Returns
// at once while no stop came.
void EndIfRequested(const char* during);

// One step towards the end: a box held open is closed (answered no); without one, the
// event loop ends. The run timer and a stop both go through it.
void StepTowardsEnd();

}  // namespace SystemStop
