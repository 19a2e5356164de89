#pragma once

// Root reads and writes every file whatever its permissions, through the
// capabilities CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH, so a test of what
// happens when a permission is refused would prove nothing there. Such a
// test puts its checks in runUnprivileged, which runs them as root in a
// child process that has given those two capabilities up: it stays root,
// so the test's temporary folder, owned by root, remains its own.

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace unprivileged {

// Whether file permissions bind this process: a folder of its own that
// grants nothing can be neither read nor written.
inline bool permissionsBind() {
  const TempFolder probe;
  const std::string folder = probe.string();
  ::chmod(folder.c_str(), 0);
  const bool bind = ::access(folder.c_str(), R_OK) != 0 && ::access(folder.c_str(), W_OK) != 0;
  ::chmod(folder.c_str(), S_IRWXU);  // for the probe to remove it
  return bind;
}

// Gives up for good, in every set, the capabilities that override file
// permissions. access() judges root by its permitted set, hence not only
// the effective one.
inline bool dropPermissionOverride() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3]{};
  if (::syscall(SYS_capget, &header, sets) != 0) return false;
  for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
    __user_cap_data_struct& set = sets[CAP_TO_INDEX(capability)];
    set.effective &= ~CAP_TO_MASK(capability);
    set.permitted &= ~CAP_TO_MASK(capability);
    set.inheritable &= ~CAP_TO_MASK(capability);
  }
  return ::syscall(SYS_capset, &header, sets) == 0;
}

// How the child process ends.
enum ChildExit { kPassed = 0, kFailed = 1, kCannotDrop = 2, kStillOverrides = 3 };

}  // namespace unprivileged

// Runs checks where file permissions bind: in this process when they
// already do, otherwise in a forked child without the capabilities that
// override them. The child's failures are printed as they happen and fail
// the test through its exit status; the test is skipped only when
// permissions cannot be made to bind at all.
inline void runUnprivileged(const std::function<void()>& checks) {
  using namespace unprivileged;
  if (permissionsBind()) {
    checks();
    return;
  }
  std::fflush(nullptr);  // or the child would print again what is buffered
  const pid_t child = ::fork();
  if (child < 0) {
    ADD_FAILURE() << "cannot start a child process: " << std::strerror(errno);
    return;
  }
  if (child == 0) {
    if (!dropPermissionOverride()) ::_exit(kCannotDrop);
    if (!permissionsBind()) ::_exit(kStillOverrides);
    try {
      checks();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "threw " << e.what();
    } catch (...) {
      ADD_FAILURE() << "threw something that is not a std::exception";
    }
    std::fflush(nullptr);
    // _exit: the parent's objects, its temporary folder first, are its own to end.
    ::_exit(testing::Test::HasFailure() ? kFailed : kPassed);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status)) {
    ADD_FAILURE() << "the child process that ran the checks ended by signal " << WTERMSIG(status);
    return;
  }
  switch (WEXITSTATUS(status)) {
    case kPassed:
      return;
    case kFailed:
      ADD_FAILURE() << "the checks above failed in a child process without CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH";
      return;
    case kCannotDrop:
      GTEST_SKIP() << "this process overrides file permissions and cannot give up CAP_DAC_OVERRIDE and "
                      "CAP_DAC_READ_SEARCH, the capabilities that let it";
    case kStillOverrides:
      GTEST_SKIP() << "file permissions do not bind even a process without CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH "
                      "(the file system of the temporary folder ignores them)";
    default:
      ADD_FAILURE() << "the child process that ran the checks ended with status " << WEXITSTATUS(status);
  }
}
