#pragma once
// HandleEvent bits for the poll() result `revents` of a watch asking for `read` / `write`.
// A hang-up counts as readable too, so the reader sees the end of the stream.

namespace mc {

int ReadinessFromPoll(short revents, bool read, bool write);

}  // namespace mc
