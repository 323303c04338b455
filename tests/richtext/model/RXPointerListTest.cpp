/*
 * Checks RXPointerList, a list of shared pointers that keeps a single element inside itself,
 * against std::vector. A table of operations changes a list and its model vector alike; one test
 * runs each operation from every pair of starting states, another chains random ones. After each
 * step the contents, the storage place, the reference counts and the number of living objects must
 * agree. Separate tests cover what a vector model cannot show: inline storage, moving it, taking
 * over a list owned by its own element, and growth.
 */
#include "richtext/model/RXPointerList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Counts the objects alive, so that an element destroyed twice or never shows.
struct Tracked {
    // Shared by all tests, so each must release its objects before it ends: the checks compare
    // against exact counts, not differences.
    static inline int live = 0;
    explicit Tracked(int value) : value(value) { ++live; }
    ~Tracked() { --live; }
    // Without copying, each count belongs to one object made by the constructor above.
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    int value;
};

using TrackedPtr = std::shared_ptr<Tracked>;
using TrackedList = RXPointerList<Tracked>;
using TrackedVector = std::vector<TrackedPtr>;

// With the usual shared_ptr of two 8-byte pointers, the inline element takes 16 of these bytes and
// leaves 8 for everything else.
static_assert(sizeof(TrackedList) <= 24);

// Inline means that data() points into the list object itself. This also works for an empty list,
// whose data() still points at the unused inline place.
bool storesInline(const TrackedList& list) {
    const auto* first = reinterpret_cast<const unsigned char*>(list.data());
    const auto* self = reinterpret_cast<const unsigned char*>(&list);
    return first >= self && first < self + sizeof(TrackedList);
}

// Two lists, each beside the std::vector it must match, and the pool their elements come
// from. The pool holds one reference to each element, and every list and vector one per
// place holding it.
class ListsAndModels {
public:
    // Six objects and a null pointer, so that empty pointers pass through every operation that
    // picks from the pool. The seed fixes the picks, which makes a failing run repeatable.
    explicit ListsAndModels(unsigned seed) : rng(seed) {
        for (int i = 0; i < 6; ++i)
            pool.push_back(std::make_shared<Tracked>(i));
        pool.push_back(nullptr);
    }

    std::mt19937 rng;
    TrackedVector pool;
    // The operations work mainly on the first list; the second serves as the source or partner for
    // assignments, swaps and insertions. Each model must change together with its list.
    TrackedList a;
    TrackedList b;
    TrackedVector ma;
    TrackedVector mb;

    // Gives a value from 0 to n - 1, and 0 when n is 0. Callers wanting an insert position pass
    // the size plus one, so that the end can be chosen too.
    std::size_t below(std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    }
    // Returns a reference into the pool, which does not change after construction, so it stays
    // valid while the lists reallocate.
    const TrackedPtr& pick() { return pool[below(pool.size())]; }

    // Fills a list and its model with `count` elements of the pool.
    void fill(TrackedList& list, TrackedVector& model, std::size_t count) {
        list.clear();
        model.clear();
        for (std::size_t i = 0; i < count; ++i) {
            // The index wraps after the seven pool entries. The starting states use at most five,
            // so they hold distinct, non-null elements.
            list.push_back(pool[i % pool.size()]);
            model.push_back(pool[i % pool.size()]);
        }
    }

    void check(const std::string& step) const {
        checkList(a, ma, step + " (first list)");
        checkList(b, mb, step + " (second list)");
        for (const TrackedPtr& element : pool) {
            if (!element)
                continue;
            // Counted in the models alone; the lists have just been compared with them.
            const auto held =
                std::count(ma.begin(), ma.end(), element) + std::count(mb.begin(), mb.end(), element);
            // One reference is the pool's, and each place counts twice, once in the list and once
            // in its model. An element held twice in the first pair and once in the second must
            // show 1 + 2 * 3 = 7. A higher count means a leaked reference, a lower one a reference
            // released too often.
            EXPECT_EQ(element.use_count(), 1 + 2 * held) << step << ": element " << element->value;
        }
        EXPECT_EQ(Tracked::live, 6) << step;
    }

    // The size is asserted first, because the element loop would otherwise read past the end of a
    // shorter list. A failed assertion leaves only this function; the tests notice it through
    // HasFailure.
    static void checkList(const TrackedList& list, const TrackedVector& model, const std::string& step) {
        ASSERT_EQ(list.size(), model.size()) << step;
        EXPECT_EQ(list.empty(), model.empty()) << step;
        EXPECT_GE(list.capacity(), list.size()) << step;
        EXPECT_EQ(list.end() - list.begin(), std::ptrdiff_t(list.size())) << step;
        EXPECT_EQ(list.data(), list.begin()) << step;
        // The capacity tells the storage: 1 is the inline place, anything above it a heap block. A
        // list shrunk to one element may therefore still be on the heap.
        if (list.capacity() <= 1)
            EXPECT_TRUE(storesInline(list)) << step;
        else
            EXPECT_FALSE(storesInline(list)) << step;
        for (std::size_t i = 0; i < model.size(); ++i)
            EXPECT_EQ(list[i], model[i]) << step << ", element " << i;
        if (!model.empty()) {
            EXPECT_EQ(list.front(), model.front()) << step;
            EXPECT_EQ(list.back(), model.back()) << step;
        }
        EXPECT_TRUE(std::equal(list.rbegin(), list.rend(), model.rbegin(), model.rend())) << step;
    }
};

// The second argument is the same list as the first, passed on so that the compiler sees
// no self-assignment to warn about.
void assignToItself(TrackedList& list, const TrackedList& same) {
    list = same;
}
// Both references are non-const here, since the move has to be able to empty its source.
void moveIntoItself(TrackedList& list, TrackedList& same) {
    list = std::move(same);
}

// The name goes into the failure messages. The function must leave list and model equal, or return
// before touching either.
struct ListOperation {
    const char* name;
    std::function<void(ListsAndModels&)> apply;
};

// Each operation applied to a list and to its model alike.
const std::vector<ListOperation>& operations() {
    // Built on the first call and then shared, so the reference returned stays valid for the whole
    // run.
    static const std::vector<ListOperation> table = {
        {"push_back a copy",
         [](ListsAndModels& s) {
             const TrackedPtr& p = s.pick();
             s.a.push_back(p);
             s.ma.push_back(p);
         }},
        {"push_back a moved pointer",
         [](ListsAndModels& s) {
             TrackedPtr p = s.pick();
             // The model takes its copy first, because the move in the next line leaves p null.
             s.ma.push_back(p);
             s.a.push_back(std::move(p));
             EXPECT_EQ(p, nullptr);
         }},
        {"push_back an element of the list itself",
         [](ListsAndModels& s) {
             if (s.ma.empty())
                 return;
             const std::size_t i = s.below(s.ma.size());
             // The argument refers to a place inside the list. When the list is full, the element
             // must be taken before the old block is given up, or the reference would dangle.
             s.a.push_back(s.a[i]);
             s.ma.push_back(s.ma[i]);
         }},
        {"insert a copy",
         [](ListsAndModels& s) {
             const std::size_t at = s.below(s.ma.size() + 1);
             const TrackedPtr& p = s.pick();
             const auto result = s.a.insert(s.a.begin() + at, p);
             // begin() is asked for again after the insertion, since the elements may have moved
             // to a new block.
             EXPECT_EQ(result, s.a.begin() + at);
             s.ma.insert(s.ma.begin() + at, p);
         }},
        {"insert a moved pointer",
         [](ListsAndModels& s) {
             const std::size_t at = s.below(s.ma.size() + 1);
             TrackedPtr p = s.pick();
             s.ma.insert(s.ma.begin() + at, p);
             // Also passes a const_iterator as the position, where the operation before uses a
             // plain iterator.
             s.a.insert(s.a.cbegin() + at, std::move(p));
         }},
        {"insert an element of the list itself",
         [](ListsAndModels& s) {
             if (s.ma.empty())
                 return;
             const std::size_t at = s.below(s.ma.size() + 1);
             const std::size_t from = s.below(s.ma.size());
             // Making room shifts the elements from the insert position on, and the source may be
             // among them. Inserting element 2 at position 0 must add the pointer that was at 2
             // before the shift.
             s.a.insert(s.a.begin() + at, s.a[from]);
             s.ma.insert(s.ma.begin() + at, s.ma[from]);
         }},
        {"insert a range of the pool",
         [](ListsAndModels& s) {
             const std::size_t at = s.below(s.ma.size() + 1);
             const std::size_t first = s.below(s.pool.size() + 1);
             // Keeps first <= last <= 7: with first at 5, below(3) adds 0 to 2. An empty range is
             // possible and must change nothing.
             const std::size_t last = first + s.below(s.pool.size() - first + 1);
             auto result = s.a.insert(s.a.begin() + at, s.pool.begin() + first, s.pool.begin() + last);
             EXPECT_EQ(result, s.a.begin() + at);
             s.ma.insert(s.ma.begin() + at, s.pool.begin() + first, s.pool.begin() + last);
         }},
        {"insert the other list reversed",
         [](ListsAndModels& s) {
             const std::size_t at = s.below(s.ma.size() + 1);
             // Reverse iterators show that the range insertion does not depend on receiving plain
             // pointers.
             s.a.insert(s.a.begin() + at, s.b.rbegin(), s.b.rend());
             s.ma.insert(s.ma.begin() + at, s.mb.rbegin(), s.mb.rend());
         }},
        {"erase one",
         [](ListsAndModels& s) {
             if (s.ma.empty())
                 return;
             const std::size_t at = s.below(s.ma.size());
             // The result points at the element after the erased one, or at the end if the last
             // was erased.
             const auto result = s.a.erase(s.a.cbegin() + at);
             EXPECT_EQ(result, s.a.begin() + at);
             s.ma.erase(s.ma.begin() + at);
         }},
        {"erase a range",
         [](ListsAndModels& s) {
             const std::size_t first = s.below(s.ma.size() + 1);
             // The range may be empty or cover the whole list.
             const std::size_t last = first + s.below(s.ma.size() - first + 1);
             const auto result = s.a.erase(s.a.begin() + first, s.a.begin() + last);
             EXPECT_EQ(result, s.a.begin() + first);
             s.ma.erase(s.ma.begin() + first, s.ma.begin() + last);
         }},
        {"erase_if",
         [](ListsAndModels& s) {
             const TrackedPtr& p = s.pick();
             // The predicate compares with a pool entry and not with an element of the list, so
             // the value stays the same while elements are shifted. A null pick removes the null
             // pointers.
             const auto removed = erase_if(s.a, [&p](const TrackedPtr& element) { return element == p; });
             EXPECT_EQ(removed, std::erase(s.ma, p));
         }},
        {"clear",
         [](ListsAndModels& s) {
             s.a.clear();
             s.ma.clear();
         }},
        {"reserve",
         [](ListsAndModels& s) {
             const std::size_t count = s.below(12);
             const std::size_t before = s.a.capacity();
             s.a.reserve(count);
             // reserve grows to exactly the count asked for and does not shrink: from 1, asking
             // for 5 gives 5; from 5, asking for 3 leaves 5.
             EXPECT_EQ(s.a.capacity(), std::max(before, count));
         }},
        {"resize",
         [](ListsAndModels& s) {
             const std::size_t count = s.below(10);
             // Growing adds null pointers, as it does in the vector; shrinking releases the
             // elements cut off.
             s.a.resize(count);
             s.ma.resize(count);
         }},
        {"copy-construct",
         [](ListsAndModels& s) {
             const TrackedList copy(s.a);
             // The copy is checked while both lists exist; it is gone again before the reference
             // counts are compared.
             ListsAndModels::checkList(copy, s.ma, "the copy");
         }},
        {"copy-assign the other list",
         [](ListsAndModels& s) {
             s.a = s.b;
             s.ma = s.mb;
         }},
        {"copy-assign the list to itself",
         [](ListsAndModels& s) {
             assignToItself(s.a, s.a);
         }},
        {"move-assign the list to itself",
         [](ListsAndModels& s) {
             moveIntoItself(s.a, s.a);
         }},
        {"move-construct and move back",
         [](ListsAndModels& s) {
             TrackedList moved(std::move(s.a));
             EXPECT_TRUE(s.a.empty());
             // A list that gave its heap block away must be back on its inline place, ready for
             // use, and not still point at the block.
             EXPECT_TRUE(storesInline(s.a));
             ListsAndModels::checkList(moved, s.ma, "the moved list");
             s.a = std::move(moved);
             EXPECT_TRUE(moved.empty());
         }},
        {"move-assign the other list",
         [](ListsAndModels& s) {
             s.a = std::move(s.b);
             EXPECT_TRUE(s.b.empty());
             s.ma = std::move(s.mb);
             // The standard leaves a moved-from vector in an unspecified state, so the model is
             // cleared explicitly. The list, in contrast, is expected to be empty by itself.
             s.mb.clear();
         }},
        {"swap members",
         [](ListsAndModels& s) {
             s.a.swap(s.b);
             s.ma.swap(s.mb);
         }},
        {"swap as a pair",
         [](ListsAndModels& s) {
             using std::swap;
             // Called unqualified, so that a swap belonging to the list's own namespace is
             // preferred over the one from std.
             swap(s.b, s.a);
             swap(s.mb, s.ma);
         }},
        {"swap with itself",
         [](ListsAndModels& s) {
             s.a.swap(s.a);
         }},
        {"construct from a braced list",
         [](ListsAndModels& s) {
             const TrackedPtr& p = s.pick();
             const TrackedPtr& q = s.pick();
             // Braces must mean a list holding these elements, for one as well as for two. The two
             // picks may be the same element, or null.
             ListsAndModels::checkList(TrackedList{p}, TrackedVector{p}, "one element");
             ListsAndModels::checkList(TrackedList{p, q}, TrackedVector{p, q}, "two elements");
         }},
        {"construct from ranges",
         [](ListsAndModels& s) {
             const TrackedList fromVector(s.ma.begin(), s.ma.end());
             ListsAndModels::checkList(fromVector, s.ma, "from a vector");
             const TrackedList fromRange(s.a.rbegin(), s.a.rend());
             const TrackedVector reversed(s.ma.rbegin(), s.ma.rend());
             ListsAndModels::checkList(fromRange, reversed, "from a reversed range");
             EXPECT_TRUE(TrackedList(s.a) == s.a);
             // Compared with the vectors' answer and not with false: an empty list, or one that
             // reads the same both ways, equals its reverse.
             EXPECT_EQ(fromRange == s.a, reversed == s.ma);
         }},
    };
    return table;
}

// The sizes each of the two lists starts from: empty and one element inline, two and
// five on the heap, and one element left on the heap.
struct ListState {
    const char* name;
    // The number of elements put in first, which decides whether the list gets a heap block.
    std::size_t filled;
    // The number left after erasing from the end. Where it is smaller than the first number, the
    // list keeps the larger block.
    std::size_t keptAfterErasing;
};
const ListState kStates[] = {
    {"empty", 0, 0}, {"one inline", 1, 1}, {"two", 2, 2}, {"five", 5, 5}, {"one on the heap", 4, 1},
};

void prepare(ListsAndModels& s, TrackedList& list, TrackedVector& model, const ListState& state) {
    s.fill(list, model, state.filled);
    // The erasure runs for every state; where both numbers are equal the range is empty and
    // nothing changes.
    list.erase(list.begin() + std::ptrdiff_t(state.keptAfterErasing), list.end());
    model.erase(model.begin() + std::ptrdiff_t(state.keptAfterErasing), model.end());
}

TEST(RXPointerList, everyOperationFromEveryPairOfStatesMatchesAVector) {
    for (const ListOperation& operation : operations()) {
        for (const ListState& first : kStates) {
            for (const ListState& second : kStates) {
                const std::string step =
                    std::string(operation.name) + " on " + first.name + " beside " + second.name;
                for (unsigned seed = 1; seed <= 3; ++seed) {
                    // Fresh lists for each run, so no state carries over from one operation to the
                    // next. Five by five states and three seeds give 75 runs per operation.
                    ListsAndModels s(seed);
                    prepare(s, s.a, s.ma, first);
                    prepare(s, s.b, s.mb, second);
                    operation.apply(s);
                    s.check(step);
                    // Stops at the first failure, since the same fault would otherwise be reported
                    // from many more combinations.
                    if (HasFailure())
                        return;
                }
            }
        }
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(RXPointerList, randomSequencesOfOperationsMatchAVector) {
    const auto& table = operations();
    for (unsigned seed = 1; seed <= 40; ++seed) {
        {
            // Lives in a block of its own, so that the pool and all the lists are gone before the
            // living objects are counted below.
            ListsAndModels s(seed);
            for (int step = 0; step < 400; ++step) {
                // The choice comes from the same generator as the operation's own picks, so the
                // seed alone settles the whole sequence of 400 steps.
                const ListOperation& operation = table[s.below(table.size())];
                operation.apply(s);
                s.check("seed " + std::to_string(seed) + ", step " + std::to_string(step) + ": " +
                        operation.name);
                if (HasFailure())
                    return;
            }
        }
        EXPECT_EQ(Tracked::live, 0) << "seed " << seed;
    }
}

TEST(RXPointerList, holdsNoHeapBlockForNoneOrOneElement) {
    TrackedList list;
    EXPECT_TRUE(storesInline(list));
    // The inline place counts as capacity even while it is empty.
    EXPECT_EQ(list.capacity(), 1u);
    list.push_back(std::make_shared<Tracked>(1));
    EXPECT_TRUE(storesInline(list));
    EXPECT_EQ(list[0]->value, 1);
    list.push_back(std::make_shared<Tracked>(2));
    EXPECT_FALSE(storesInline(list));
}

TEST(RXPointerList, aMovedInlineElementIsReachedThroughTheNewList) {
    auto list = std::make_unique<TrackedList>();
    list->push_back(std::make_shared<Tracked>(7));
    TrackedList moved(std::move(*list));
    // Nothing of the moved list may still point into the old object.
    list.reset();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_TRUE(storesInline(moved));
    EXPECT_EQ(moved[0]->value, 7);
    // One reference shows that the pointer was moved and not copied: the old list keeps no share
    // in it.
    EXPECT_EQ(moved[0].use_count(), 1);

    TrackedList assigned;
    assigned.push_back(std::make_shared<Tracked>(8));
    assigned.push_back(std::make_shared<Tracked>(9));
    // The target owns a heap block with two elements and takes over an inline one. It must release
    // the block and switch back to its own inline place.
    assigned = std::move(moved);
    EXPECT_TRUE(storesInline(assigned));
    EXPECT_EQ(assigned[0]->value, 7);
    // Objects 8 and 9 were destroyed by the assignment, and only 7 is left.
    EXPECT_EQ(Tracked::live, 1);
    assigned.clear();
    EXPECT_EQ(Tracked::live, 0);
}

// A list whose elements own the very list it is given: the old elements must outlive the
// taking over.
struct OwningNode {
    // A list of the type being defined, so RXPointerList must accept an element type that is still
    // incomplete here.
    RXPointerList<OwningNode> children;
};

TEST(RXPointerList, takesOverAListOwnedByItsOwnElement) {
    // One grandchild is kept inline and three are on the heap, so both ways of taking over are
    // covered.
    for (const std::size_t grandchildren : {std::size_t(1), std::size_t(3)}) {
        RXPointerList<OwningNode> list;
        list.push_back(std::make_shared<OwningNode>());
        for (std::size_t i = 0; i < grandchildren; ++i)
            list[0]->children.push_back(std::make_shared<OwningNode>());
        // A weak pointer adds no owner, so it can show whether the grandchild outlived the
        // assignment.
        const std::weak_ptr<OwningNode> grandchild = list[0]->children[0];
        // The only owner of the source list is element 0 of the target. Releasing the old elements
        // first would destroy the source before it was read, so its contents must be taken out
        // beforehand.
        list = std::move(list[0]->children);
        EXPECT_EQ(list.size(), grandchildren);
        EXPECT_EQ(list[0], grandchild.lock());

        RXPointerList<OwningNode> copied;
        copied.push_back(std::make_shared<OwningNode>());
        for (std::size_t i = 0; i < grandchildren; ++i)
            copied[0]->children.push_back(std::make_shared<OwningNode>());
        // The same for copying: the source must be copied completely before the old element, and
        // the source with it, goes away.
        copied = copied[0]->children;
        EXPECT_EQ(copied.size(), grandchildren);
    }
}

// A paragraph of a million runs: a constant number of reallocations per doubling keeps
// appending linear.
TEST(RXPointerList, growsGeometrically) {
    TrackedList list;
    const auto element = std::make_shared<Tracked>(1);
    int blocks = 0;
    const TrackedPtr* data = list.data();
    // Stops early when the blocks do not double, which would take quadratic time.
    for (int i = 0; i < 1000000 && blocks <= 21; ++i) {
        list.push_back(element);
        // A changed address means that the elements moved to another block. The starting address
        // is the inline place, so leaving it counts as the first move.
        if (list.data() != data) {
            ++blocks;
            data = list.data();
        }
    }
    // Doubling from 1 reaches 1048576 places after 20 moves, so the limit leaves room for one
    // more. A loop that stopped early has counted 22 and fails here.
    ASSERT_LE(blocks, 21);
    // The capacity may be at most twice the size, so fast growth is not bought with an oversized
    // block.
    EXPECT_LT(list.capacity(), 2u * list.size() + 1u);
    // A million places in the list and the local pointer.
    EXPECT_EQ(element.use_count(), 1000001);
    list.clear();
    EXPECT_EQ(element.use_count(), 1);
}

} // namespace
