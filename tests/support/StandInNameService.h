#pragma once

// A stand-in for the system's name service in the test programs that link it. Names under the
// top-level domain "test", which no real name service answers, are answered here; every other
// name goes to the system as before. It takes the place of getaddrinfo for the whole program,
// the libraries it loads included, so that the program's own lookups, Qt's and the mail
// library's all meet it without anything preloaded. It answers loopback addresses only: no
// lookup through it sends anything off the machine.

#include <QByteArray>
#include <QList>

#include <chrono>

namespace StandInNameService {

// The longest a held lookup waits: far beyond any bound the program gives a lookup, so that a
// program that waits for one shows it.
inline constexpr std::chrono::seconds kHoldLimit{60};

// `name` ("host.test", in the ASCII form the system is asked; letter case does not matter)
// answers `address`, a numeric loopback address. A name under "test" without an answer is
// unknown.
void answer(const QByteArray& name, const QByteArray& address);

// A lookup of `name` keeps its caller waiting until release(), or kHoldLimit at most, and then
// answers as above.
void hold(const QByteArray& name);

// Lets every held lookup go on, and holds no name from now on.
void release();

// Lookups of names under "test" that have begun and not yet returned.
int waiting();

// Waits until at least `count` lookups are waiting, `limit` at most: true when they are.
bool waitForWaiting(int count, std::chrono::milliseconds limit);

// Every name under "test" the system was asked, as it was asked, oldest first.
QList<QByteArray> asked();

// Releases every held lookup, and forgets the answers and the names asked.
void reset();

} // namespace StandInNameService
