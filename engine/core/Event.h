#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// Identifies one subscription; 0 is never a valid token.
using EventToken = std::uint64_t;

// Multicast callback: subscribers run in subscription order. Subscribing or unsubscribing from inside
// a handler is allowed: an unsubscribed handler that has not run yet in this invocation is skipped,
// and a handler added during an invocation first runs on the next one.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    ~Event() {
        if (destroyedFlag_)
            *destroyedFlag_ = true;
    }
    // Subscriptions belong to the event instance; copying an object that holds an event does not copy
    // who listens to it.
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }

    // `owner` lets a subscriber drop all its subscriptions at once (UnsubscribeOwner).
    EventToken Subscribe(Handler handler, const void* owner = nullptr) {
        if (!handler)
            return 0;
        EventToken token = ++lastToken_;
        Entry e{std::move(handler), token, owner};
        if (depth_ > 0) {
            added_.push_back(std::move(e));
            stale_ = true;
        } else {
            entries_.push_back(std::move(e));
        }
        return token;
    }
    EventToken operator+=(Handler handler) { return Subscribe(std::move(handler)); }

    // Returns whether the token was subscribed.
    bool Unsubscribe(EventToken token) {
        if (token == 0)
            return false;
        for (auto* list : {&entries_, &added_}) {
            for (Entry& e : *list) {
                if (e.token == token) {
                    Remove(e);
                    if (depth_ == 0)
                        Compact();
                    return true;
                }
            }
        }
        return false;
    }
    bool operator-=(EventToken token) { return Unsubscribe(token); }

    void UnsubscribeOwner(const void* owner) {
        if (!owner)
            return;
        for (auto* list : {&entries_, &added_})
            for (Entry& e : *list)
                if (e.token != 0 && e.owner == owner)
                    Remove(e);
        if (depth_ == 0)
            Compact();
    }

    void Clear() {
        for (auto* list : {&entries_, &added_})
            for (Entry& e : *list)
                if (e.token != 0)
                    Remove(e);
        if (depth_ == 0)
            Compact();
    }

    int subscriberCount() const {
        int n = 0;
        for (auto* list : {&entries_, &added_})
            for (const Entry& e : *list)
                if (e.token != 0)
                    ++n;
        return n;
    }
    bool empty() const { return subscriberCount() == 0; }

    // Calls every subscriber in order; without subscribers nothing happens. A handler may even
    // destroy the object that owns this event; the walk then stops quietly.
    void Invoke(Args... args) {
        bool destroyed = false;
        bool* outer = destroyedFlag_;
        destroyedFlag_ = &destroyed;
        ++depth_;
        const std::size_t n = entries_.size();  // later additions wait in added_
        for (std::size_t i = 0; i < n; ++i) {
            if (entries_[i].token == 0)
                continue;
            // Entries are never moved while an invocation runs, so the handler stays put even if
            // it unsubscribes itself.
            entries_[i].handler(args...);
            if (destroyed) {
                if (outer)
                    *outer = true;
                return;
            }
        }
        destroyedFlag_ = outer;
        if (--depth_ == 0)
            Compact();
    }
    // The null-safe call the game uses everywhere; an event without subscribers does nothing.
    void SafeInvoke(Args... args) {
        if (!entries_.empty())
            Invoke(args...);
    }

private:
    struct Entry {
        Handler handler;
        EventToken token;
        const void* owner;
    };

    void Remove(Entry& e) {
        e.token = 0;
        e.owner = nullptr;
        stale_ = true;
        // A running handler must not be destroyed under its own feet; it is dropped at compaction,
        // once no invocation is running.
    }
    void Compact() {
        // Most invocations change nothing: no walk over the list then.
        if (!stale_)
            return;
        stale_ = false;
        std::erase_if(entries_, [](const Entry& e) { return e.token == 0; });
        for (Entry& e : added_)
            if (e.token != 0)
                entries_.push_back(std::move(e));
        added_.clear();
    }

    std::vector<Entry> entries_;
    std::vector<Entry> added_;
    EventToken lastToken_ = 0;
    int depth_ = 0;
    bool stale_ = false;  // a removed entry or a waiting addition is there for Compact
    bool* destroyedFlag_ = nullptr;  // set while invoking, so the walk notices its own destruction
};

}  // namespace engine
