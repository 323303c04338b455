/*
 * Fills the exception's message, its UTF-8 copy and, unless WithoutStack is passed, its stack;
 * what() points into the copy, so setMessage replaces both texts together.
 */
#include "core/RuntimeException.h"

#include "platform/StackTrace.h"

RuntimeException::RuntimeException(QString message)
    : mMessage(std::move(message)), mWhat(mMessage.toUtf8()), mStack(StackTrace::capture(1)) {
}

RuntimeException::RuntimeException(QString message, WithoutStack)
    : mMessage(std::move(message)), mWhat(mMessage.toUtf8()) {
}

RuntimeException::~RuntimeException() = default;

void RuntimeException::setMessage(const QString& message) {
    mMessage = message;
    mWhat = message.toUtf8();
}
