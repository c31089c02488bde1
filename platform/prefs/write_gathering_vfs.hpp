#pragma once
// A SQLite file layer that hands runs of back-to-back writes to the file below as one write. A commit
// with a rollback journal writes each page it saves as three pieces (its number, its bytes, their
// checksum) one after the other, and the changed pages that follow each other in the database go out
// one by one; where each write is a call out of the program (the browser build's file systems) those
// calls, not the bytes, are the cost.
//
// Nothing is reordered: a write waits only until the next call on any file of this layer, and every
// other call (a write elsewhere, a read, a sync, a size, a lock, a close) first sends what waits. So the
// file below sees the same writes in the same order, joined, and a crash at any moment leaves what a
// crash a little earlier would have left. A write that fails on the way out fails the call that sent
// it (SQLite's sync at the end of a commit, with any synchronous setting but OFF).
// flush_gathered_writes() sends what waits at once: call it where a commit has to be on the file
// whatever the settings (after COMMIT).
struct sqlite3_vfs;

namespace dd {

// Registers (once) a layer named `name` over `below` (the default file system when null); the same
// name again returns the one already registered. Not made the default.
sqlite3_vfs* gathering_vfs(const char* name, sqlite3_vfs* below = nullptr);
// Sends any waiting write of every gathering layer to its file; SQLite's result code.
int flush_gathered_writes();

}  // namespace dd
