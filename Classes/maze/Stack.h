#pragma once

#include <array>
#include <cstdint>
#include <memory>

// Fixed-capacity stack of heap records it owns: 1000 slots, each empty or one
// record, and a count. It never grows.
//
// Unlike a plain array of pointers, every slot starts empty (also without
// init()), a push onto a full stack is refused, and pop()/get() outside the
// filled part return a default record instead of reading past the slots.
template <typename T>
class Stack {
public:
    static constexpr int32_t kCapacity = 1000;

    Stack() = default;
    ~Stack() { clear(); }
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;

    // Empties every slot and sets the count to 0.
    void init() {
        for (auto& slot : slots_) slot.reset();
        count_ = 0;
    }

    // Stores the record in slot `count` and takes ownership. On a full stack the
    // record is deleted and false is returned.
    [[nodiscard]] bool push(T* item) {
        std::unique_ptr<T> owned(item);
        if (count_ >= kCapacity || !owned) return false;
        slots_[count_++] = std::move(owned);
        return true;
    }

    // Removes the top record and returns a copy; a default record when empty.
    T pop() {
        if (count_ <= 0) return T();
        --count_;
        T value = slots_[count_] ? *slots_[count_] : T();
        slots_[count_].reset();
        return value;
    }

    // The record pushed before the most recent one (slot count - 2); slot 0 when
    // fewer than two are held (empty after init()). Used by the route search to
    // find the cell it came from.
    T* top() const {
        const int32_t i = count_ >= 2 ? count_ - 2 : 0;
        return slots_[i].get();
    }

    // The most recently pushed record, or null.
    T* last() const { return count_ > 0 ? slots_[count_ - 1].get() : nullptr; }

    // A copy of slot i (0 = bottom); a default record outside 0 <= i < count.
    T get(int32_t i) const {
        if (i < 0 || i >= count_ || !slots_[i]) return T();
        return *slots_[i];
    }

    // Counts the slots up to the first empty one, deletes those records and sets
    // the count to 0.
    void clear() {
        int32_t n = 0;
        while (n < kCapacity && slots_[n]) ++n;
        for (int32_t i = 0; i < n; ++i) slots_[i].reset();
        count_ = 0;
    }

    int32_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    bool full() const { return count_ >= kCapacity; }

private:
    std::array<std::unique_ptr<T>, kCapacity> slots_{};
    int32_t count_ = 0;
};
