// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Clang's thread-safety attributes, spelt as macros so that other compilers
// see nothing. The clang_tidy check builds with -Wthread-safety and fails on
// any finding: a member marked GUARDED_BY(m) touched without m held, or a
// function marked REQUIRES(m) called without it, stops the build there.
//
//   GUARDED_BY(m)   the member is read and written only while m is held
//   REQUIRES(m)     the caller holds m
//   EXCLUDES(m)     the caller does not hold m (the function takes it)
//   ACQUIRE / RELEASE, CAPABILITY, SCOPED_CAPABILITY: for the lock types
#if defined(__clang__)
#define KORVEL_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define KORVEL_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(x) KORVEL_THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY KORVEL_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) KORVEL_THREAD_ATTRIBUTE(guarded_by(x))
#define PT_GUARDED_BY(x) KORVEL_THREAD_ATTRIBUTE(pt_guarded_by(x))
#define REQUIRES(...) KORVEL_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) KORVEL_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) KORVEL_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) KORVEL_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
