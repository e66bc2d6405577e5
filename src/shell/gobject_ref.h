// One owned reference to a GObject, for members and containers: g_autoptr is a
// cleanup on a local variable and cannot hold one past its scope.
#pragma once

#include <glib-object.h>

#include <memory>

namespace tavorin::shell {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

template <typename T>
using GObjectRef = std::unique_ptr<T, GObjectUnref>;

// A new reference to `object`, held by the answer.
template <typename T>
GObjectRef<T> take_ref(T* object) {
  return GObjectRef<T>(static_cast<T*>(g_object_ref(object)));
}

}  // namespace tavorin::shell
