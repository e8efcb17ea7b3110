// Handler nesting, the after-handler hook and the catching of unhandled exceptions.
#include "ui/Handler.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "ui/BusyCursor.h"

namespace ui {

namespace {

struct HandlerState {
  HandlerHooks hooks;
  int depth = 0;
  bool stopped = false;
  std::vector<std::function<void()>> afterwards;  // run once the outermost handler has returned
};

HandlerState& state() {
  static HandlerState current;
  return current;
}

}  // namespace

void setHandlerHooks(HandlerHooks hooks) {
  state().hooks = std::move(hooks);
  state().stopped = false;
}

bool insideHandler() { return state().depth > 0; }

void afterHandlers(std::function<void()> task) {
  if (!insideHandler()) return task();
  state().afterwards.push_back(std::move(task));
}

namespace {

// The outermost handler has returned.
void outermostEnded() {
  busy::handlerEnded();
  for (const auto& task : std::exchange(state().afterwards, {})) task();
}

}  // namespace

void stopHandlers() { state().stopped = true; }

QString currentExceptionClass() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  if (type == nullptr) return QStringLiteral("unknown");
  int status = 0;
  // __cxa_demangle allocates its result with malloc, hence std::free. If it fails, the mangled
  // name is returned instead.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), std::free);
  return QString::fromUtf8(status == 0 && demangled ? demangled.get() : type->name());
}

void runHandler(const std::function<void()>& handler) {
  HandlerState& current = state();
  if (current.stopped) return;
  if (current.depth++ == 0) busy::handlerStarted();
  try {
    handler();
  } catch (...) {
    if (!current.hooks.unhandledException) {
      if (--current.depth == 0) outermostEnded();
      throw;  // nobody decides the last resort: the caller gets the exception
    }
    current.hooks.unhandledException(currentExceptionClass());
  }
  if (--current.depth > 0) return;
  outermostEnded();
  if (current.hooks.afterOutermostHandler) current.hooks.afterOutermostHandler();
}

}  // namespace ui
