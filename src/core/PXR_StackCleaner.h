#pragma once

#include <QString>
#include <QStringList>

class RuntimeException;

// Turns the frames of an exception's stack into readable lines for the error log.
//
// Two kinds of frame name are understood. A mangled frame of the form "name%result%parameters"
// ("Preferences.=BooleanValue%%sb") becomes a declaration-like signature ("Sub
// Preferences.BooleanValue( string, assigns boolean )"). A C++ frame, as StackTrace::capture
// gives it ("Preferences::Load()"), is already readable and passes through. Frames of the
// start-up and of the C runtime are dropped.
namespace PXR_StackCleaner {
// The readable frames of the exception's stack, in order, without the dropped ones.
QStringList CleanStack(const RuntimeException& error);
QStringList CleanStack(const QStringList& frames);

// The readable form of one mangled frame; empty for a frame that is dropped.
QString CleanMangledFunction(const QString& frame);
// The readable form of each type in a run of type codes ("o<RecordSet>&A1s" gives "RecordSet",
// "byref string()").
QStringList ParseParams(const QString& codes);
// A C++ frame as it stands; empty for the frames of the C runtime, for frames without a name
// (a module and an address) and for those of the exception's own construction.
QString CleanNativeFrame(const QString& frame);
} // namespace PXR_StackCleaner
