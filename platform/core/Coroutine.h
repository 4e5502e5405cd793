// The one place that knows where the toolchain keeps its coroutine support.
#pragma once
#if __has_include(<coroutine>) && !defined(CUBEFALL_EXPERIMENTAL_COROUTINES)
#include <coroutine>
namespace fw::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace fw::coro
#else
#include <experimental/coroutine>
namespace fw::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace fw::coro
#endif
