#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// A vector that takes a pointer's room while it is empty, as lists that most paragraphs
// never fill (their own tab stops) stay: a std::vector would take three. It offers the
// part of std::vector's interface the model uses; iterators are pointers into the
// elements, null while there are none.
template <typename T>
class RXLazyVector {
public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = T*;
    using const_iterator = const T*;

    RXLazyVector() = default;
    RXLazyVector(const RXLazyVector& other) { *this = other; }
    RXLazyVector(RXLazyVector&& other) noexcept = default;
    RXLazyVector& operator=(const RXLazyVector& other) {
        if (this != &other)
            mElements = other.empty() ? nullptr : std::make_unique<std::vector<T>>(*other.mElements);
        return *this;
    }
    RXLazyVector& operator=(RXLazyVector&& other) noexcept = default;

    size_type size() const { return mElements ? mElements->size() : 0; }
    bool empty() const { return size() == 0; }

    iterator begin() { return mElements ? mElements->data() : nullptr; }
    iterator end() { return mElements ? mElements->data() + mElements->size() : nullptr; }
    const_iterator begin() const { return mElements ? mElements->data() : nullptr; }
    const_iterator end() const { return mElements ? mElements->data() + mElements->size() : nullptr; }

    T& operator[](size_type index) { return (*mElements)[index]; }
    const T& operator[](size_type index) const { return (*mElements)[index]; }
    T& front() { return mElements->front(); }
    const T& front() const { return mElements->front(); }
    T& back() { return mElements->back(); }
    const T& back() const { return mElements->back(); }

    void push_back(const T& value) { elements().push_back(value); }
    void push_back(T&& value) { elements().push_back(std::move(value)); }
    void pop_back() {
        mElements->pop_back();
        if (mElements->empty())
            mElements.reset();
    }
    iterator insert(const_iterator position, T value) {
        const auto index = position ? position - begin() : 0;
        auto& list = elements();
        return list.data() + (list.insert(list.begin() + index, std::move(value)) - list.begin());
    }
    void reserve(size_type count) {
        if (count > 0)
            elements().reserve(count);
    }
    // Gives the room back, as a new vector has none.
    void clear() { mElements.reset(); }

private:
    std::vector<T>& elements() {
        if (!mElements)
            mElements = std::make_unique<std::vector<T>>();
        return *mElements;
    }

    std::unique_ptr<std::vector<T>> mElements;
};
