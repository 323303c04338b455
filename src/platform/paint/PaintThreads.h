#pragma once

// Qt's raster painting and picture scaling hand a large blend (a picture stretched or see-through,
// a gradient or half-transparent fill, big glyphs drawn as shapes) to Qt's global thread pool and
// wait for every piece. When the pool has to start a thread that cannot start (the address space
// used up), its piece is lost and the wait never ends. The program therefore starts the pool's
// threads once, at start-up while threads can start, and keeps them for its whole run: the pool
// never has to start another, so every drawing ends whatever it draws and on whichever thread.
namespace PaintThreads {

// Makes the global pool hold as many threads as it may run, started and kept: those it has
// are reused, the rest started. Called again (after a QCoreApplication's end has stopped the
// pool's threads) it starts them anew. False when not every thread could be started.
bool keepStarted();

} // namespace PaintThreads
