#pragma once
// Per-thread objects that must be freed when their thread ends. MinGW's thread_local frees a
// thread's storage before it runs the destructors of that storage's objects (a use after free
// at every thread end), so objects with a destructor live on the heap behind a thread_local
// plain pointer, and the thread's end frees them through the system's own hook.
#include <utility>

namespace pelgrane::platform {

// Calls release(value) when the calling thread ends; later registrations are released first.
void AtThreadExit(void (*release)(void*), void* value);

// This thread's own default-made T, made on first use and destroyed when the thread ends.
// One object per type and thread: give each use its own type.
template <class T>
T& ThreadOwned() {
  thread_local T* owned = nullptr;  // a plain pointer: nothing for thread_local to destroy
  if (owned == nullptr) {
    owned = new T();
    AtThreadExit([](void* value) { delete static_cast<T*>(value); }, owned);
  }
  return *owned;
}

}  // namespace pelgrane::platform
