#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

// An ordered list of shared pointers that keeps a single element in the object itself,
// with the std::vector operations the model uses.
//
// Most paragraphs hold one item, one line and one page part, and most lines one item: a
// std::vector would give each of those lists a heap block of its own. Here the first
// element lives inline and the heap is used only from the second one on, growing
// geometrically as a vector does. Elements stay contiguous, so iterators are plain
// pointers, which an insertion or erasure invalidates as it would a vector's.
//
// The inline element and the heap block's address share their place, and a capacity of one
// tells which is there; moving a list whose element is inline therefore moves the element
// itself.
template <typename T> class RXPointerList {
public:
    using value_type = std::shared_ptr<T>;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = value_type&;
    using const_reference = const value_type&;
    using pointer = value_type*;
    using const_pointer = const value_type*;
    using iterator = value_type*;
    using const_iterator = const value_type*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    RXPointerList() noexcept {}
    RXPointerList(std::initializer_list<value_type> list) : RXPointerList() {
        append(list.begin(), list.end());
    }
    template <typename ForwardIt, typename = std::enable_if_t<!std::is_integral_v<ForwardIt>>>
    RXPointerList(ForwardIt first, ForwardIt last) : RXPointerList() {
        append(first, last);
    }
    RXPointerList(const RXPointerList& other) : RXPointerList() { append(other.begin(), other.end()); }
    RXPointerList(RXPointerList&& other) noexcept : RXPointerList() { takeFrom(other); }
    ~RXPointerList() { release(); }

    RXPointerList& operator=(const RXPointerList& other) {
        if (this != &other)
            assignCopy(other.begin(), other.end());
        return *this;
    }
    // The old elements are let go only after the new ones are in place: one of them may
    // own the object that holds `other`.
    RXPointerList& operator=(RXPointerList&& other) noexcept {
        if (this != &other) {
            RXPointerList old(std::move(*this));
            takeFrom(other);
        }
        return *this;
    }

    // --- Size ---
    size_type size() const noexcept { return mSize; }
    bool empty() const noexcept { return mSize == 0; }
    size_type capacity() const noexcept { return mCapacity; }
    static constexpr size_type max_size() noexcept { return std::numeric_limits<std::uint32_t>::max(); }
    // The heap block is only ever given up by destruction, swap or a move, as a vector's.
    void reserve(size_type count) {
        if (count > mCapacity)
            reallocate(count);
    }
    void resize(size_type count) {
        if (count < mSize) {
            shrinkTo(count);
            return;
        }
        reserve(grownCapacity(count));
        std::uninitialized_value_construct(data() + mSize, data() + count);
        mSize = std::uint32_t(count);
    }

    // --- Elements ---
    reference operator[](size_type index) noexcept { return data()[index]; }
    const_reference operator[](size_type index) const noexcept { return data()[index]; }
    reference front() noexcept { return data()[0]; }
    const_reference front() const noexcept { return data()[0]; }
    reference back() noexcept { return data()[mSize - 1]; }
    const_reference back() const noexcept { return data()[mSize - 1]; }
    pointer data() noexcept { return onHeap() ? mPlace.block : &mPlace.single; }
    const_pointer data() const noexcept { return onHeap() ? mPlace.block : &mPlace.single; }

    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + mSize; }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + mSize; }
    const_iterator cbegin() const noexcept { return data(); }
    const_iterator cend() const noexcept { return data() + mSize; }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

    // --- Changes ---
    // The value is taken before the list grows, since it may be an element that growing
    // moves.
    void push_back(const value_type& value) { push_back(value_type(value)); }
    void push_back(value_type&& value) {
        if (mSize == mCapacity) {
            value_type taken(std::move(value));
            reallocate(grownCapacity(size_type(mSize) + 1));
            ::new (static_cast<void*>(data() + mSize)) value_type(std::move(taken));
        } else {
            ::new (static_cast<void*>(data() + mSize)) value_type(std::move(value));
        }
        ++mSize;
    }

    iterator insert(const_iterator position, const value_type& value) {
        return insert(position, value_type(value));
    }
    iterator insert(const_iterator position, value_type&& value) {
        const size_type index = size_type(position - begin());
        value_type taken(std::move(value));
        pointer slot = openGap(index, 1);
        *slot = std::move(taken);
        return slot;
    }
    template <typename ForwardIt, typename = std::enable_if_t<!std::is_integral_v<ForwardIt>>>
    iterator insert(const_iterator position, ForwardIt first, ForwardIt last) {
        static_assert(std::is_base_of_v<std::forward_iterator_tag,
                                        typename std::iterator_traits<ForwardIt>::iterator_category>,
                      "a range is counted before it is copied");
        const size_type index = size_type(position - begin());
        insertForward(index, first, last);
        return begin() + index;
    }
    iterator insert(const_iterator position, std::initializer_list<value_type> list) {
        return insert(position, list.begin(), list.end());
    }

    iterator erase(const_iterator position) { return erase(position, position + 1); }
    iterator erase(const_iterator first, const_iterator last) {
        const size_type from = size_type(first - begin());
        const size_type to = size_type(last - begin());
        if (from != to) {
            std::move(data() + to, end(), data() + from);
            shrinkTo(size_type(mSize) - (to - from));
        }
        return begin() + from;
    }
    void clear() noexcept { shrinkTo(0); }

    void swap(RXPointerList& other) noexcept {
        if (this == &other)
            return;
        if (onHeap() && other.onHeap()) {
            std::swap(mPlace.block, other.mPlace.block);
            std::swap(mSize, other.mSize);
            std::swap(mCapacity, other.mCapacity);
            return;
        }
        RXPointerList held(std::move(other));
        other.takeFrom(*this);
        takeFrom(held);
    }
    friend void swap(RXPointerList& a, RXPointerList& b) noexcept { a.swap(b); }

    friend bool operator==(const RXPointerList& a, const RXPointerList& b) noexcept {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    // std::erase_if's counterpart, found by argument-dependent lookup.
    template <typename Predicate> friend size_type erase_if(RXPointerList& list, Predicate predicate) {
        const iterator kept = std::remove_if(list.begin(), list.end(), predicate);
        const size_type removed = size_type(list.end() - kept);
        list.erase(kept, list.end());
        return removed;
    }

private:
    static constexpr std::uint32_t kInlineCapacity = 1;

    pointer inlineSlot() noexcept { return &mPlace.single; }
    bool onHeap() const noexcept { return mCapacity > kInlineCapacity; }

    // Room for at least `needed` elements: double the capacity, or more when asked for more.
    size_type grownCapacity(size_type needed) const {
        if (needed > max_size())
            throw std::length_error("RXPointerList: too many elements");
        if (needed <= mCapacity)
            return mCapacity;
        return std::min<size_type>(max_size(), std::max<size_type>(needed, size_type(mCapacity) * 2));
    }

    // Moves the elements into a heap block of exactly `count` places.
    void reallocate(size_type count) {
        if (count > max_size())
            throw std::length_error("RXPointerList: too many elements");
        pointer block = std::allocator<value_type>().allocate(count);
        std::uninitialized_move(begin(), end(), block);
        std::destroy(begin(), end());
        freeHeap();
        mPlace.block = block;
        mCapacity = std::uint32_t(count);
    }

    void freeHeap() noexcept {
        if (onHeap())
            std::allocator<value_type>().deallocate(mPlace.block, mCapacity);
    }

    void shrinkTo(size_type count) noexcept {
        const size_type before = mSize;
        mSize = std::uint32_t(count);
        std::destroy(data() + count, data() + before);
    }

    void release() noexcept {
        shrinkTo(0);
        freeHeap();
        mCapacity = kInlineCapacity;
    }

    // Takes `other`'s elements into this empty inline list and leaves `other` empty inline.
    void takeFrom(RXPointerList& other) noexcept {
        if (other.onHeap()) {
            mPlace.block = other.mPlace.block;
            mSize = other.mSize;
            mCapacity = other.mCapacity;
            other.mSize = 0;
            other.mCapacity = kInlineCapacity;
            return;
        }
        if (other.mSize != 0) {
            ::new (static_cast<void*>(inlineSlot())) value_type(std::move(*other.inlineSlot()));
            mSize = 1;
            other.shrinkTo(0);
        }
    }

    template <typename ForwardIt> void append(ForwardIt first, ForwardIt last) { insert(end(), first, last); }

    // The copy is made in full before the old elements go, for the same reason as in the
    // move assignment.
    template <typename ForwardIt> void assignCopy(ForwardIt first, ForwardIt last) {
        *this = RXPointerList(first, last);
    }

    // Makes `count` places at `index` that hold null pointers and answers the first.
    pointer openGap(size_type index, size_type count) {
        const size_type needed = size_type(mSize) + count;
        reserve(grownCapacity(needed));
        std::uninitialized_value_construct(end(), data() + needed);
        std::move_backward(data() + index, end(), data() + needed);
        mSize = std::uint32_t(needed);
        return data() + index;
    }

    template <typename ForwardIt> void insertForward(size_type index, ForwardIt first, ForwardIt last) {
        const size_type count = size_type(std::distance(first, last));
        if (count == 0)
            return;
        const size_type needed = size_type(mSize) + count;
        if (needed <= mCapacity) {
            std::copy(first, last, openGap(index, count));
            return;
        }
        // Growing: the new elements are copied into the new block first, while the source,
        // which may lie in this list, is still whole.
        const size_type capacity = grownCapacity(needed);
        pointer block = std::allocator<value_type>().allocate(capacity);
        try {
            std::uninitialized_copy(first, last, block + index);
        } catch (...) {
            std::allocator<value_type>().deallocate(block, capacity);
            throw;
        }
        std::uninitialized_move(data(), data() + index, block);
        std::uninitialized_move(data() + index, end(), block + index + count);
        std::destroy(begin(), end());
        freeHeap();
        mPlace.block = block;
        mSize = std::uint32_t(needed);
        mCapacity = std::uint32_t(capacity);
    }

    // `single` lives only while the list holds one element inline; `block` only on the heap.
    union Place {
        Place() noexcept {}
        ~Place() {}
        value_type single;
        pointer block;
    } mPlace;
    std::uint32_t mSize = 0;
    std::uint32_t mCapacity = kInlineCapacity;
};
