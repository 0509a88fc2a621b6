// A reference to something callable with a const Arg&, for the data that check and diff hand out
// one piece at a time: any lambda or function object, referred to and not kept, so it need only
// live as long as the call it is given to. (Not std::function, which owns a copy and brings an
// exception of its own to programs built without them.)
#pragma once

#include <type_traits>

namespace zt {

template <typename Arg> class Callback {
public:
    template <typename Callable>
    requires(!std::is_same_v<std::remove_cvref_t<Callable>, Callback>)
        Callback(const Callable& callable) // NOLINT(google-explicit-constructor): a lambda is given
        : callable_(&callable), call_([](const void* callable_at, const Arg& arg) {
              (*static_cast<const Callable*>(callable_at))(arg);
          })
    {
    }
    void operator()(const Arg& arg) const { call_(callable_, arg); }

private:
    const void* callable_;
    void (*call_)(const void*, const Arg&);
};

} // namespace zt
