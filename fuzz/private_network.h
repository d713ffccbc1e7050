#pragma once
// The harnesses that talk HTTP run in a network namespace of their own, where the loopback
// device is the only network: whatever address a fuzzed answer sends them to, nothing outside
// the process's own namespace is reached.

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace orvane::fuzz {

// Exit code of a run that cannot make its namespace: ctest counts it as skipped.
inline constexpr int kNoPrivateNetwork = 77;

// Starts the program again inside a fresh user and network namespace with the loopback device
// up; returns at once when already inside. Never returns when the namespace cannot be made.
inline void enterPrivateNetwork(int argc, char** argv) {
  if (std::getenv("ORVANE_FUZZ_NETNS")) return;
  setenv("ORVANE_FUZZ_NETNS", "1", 1);
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) std::_Exit(kNoPrivateNetwork);
  self[n] = '\0';
  std::vector<char*> args = {const_cast<char*>("unshare"), const_cast<char*>("-rn"),
                             const_cast<char*>("sh"), const_cast<char*>("-c"),
                             const_cast<char*>("ip link set lo up && exec \"$0\" \"$@\""), self};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execvp("unshare", args.data());
  std::fprintf(stderr, "skipped: no network namespace of its own (unshare -rn) for this harness\n");
  std::_Exit(kNoPrivateNetwork);
}

}  // namespace orvane::fuzz
