/*
 * Holds three fixed file-type records and turns them into name filters for the file dialogs. Each
 * record is a function-local static, so the references handed out stay valid until the program
 * ends. The combined filter is built from the same records, so a changed name or extension shows
 * up in both the joint entry and the single one.
 */
#include "app/controls/FileTypes1.h"

#include <QStringList>

QString FileType::filter() const {
    return QStringLiteral("%1 (*%2)").arg(Name, Extension);
}

const FileType& FileTypes1::Text() {
    static const FileType type{QStringLiteral("text/plain"),  QStringLiteral(".txt"),
                               QStringLiteral("TEXT"),        QStringLiteral("????"),
                               QStringLiteral("public.text"), false};
    return type;
}

const FileType& FileTypes1::Rtf() {
    static const FileType type{QStringLiteral("application/rtf"),
                               QStringLiteral(".rtf"),
                               QStringLiteral("TEXT"),
                               QStringLiteral("MSWD"),
                               QStringLiteral("public.rtf"),
                               false};
    return type;
}

const FileType& FileTypes1::ApplicationVndMsExcel() {
    static const FileType type{QStringLiteral("text/csv"),
                               QStringLiteral(".csv"),
                               QStringLiteral("TEXT"),
                               QStringLiteral("XCEL"),
                               QString(),
                               true};
    return type;
}

QString FileTypes1::All() {
    const FileType* types[] = {&Text(), &Rtf(), &ApplicationVndMsExcel()};
    QStringList names;
    QStringList patterns;
    QStringList filters;
    for (const FileType* type : types) {
        names << type->Name;
        patterns << QLatin1Char('*') + type->Extension;
        filters << type->filter();
    }
    // Names are joined by one semicolon and patterns by a space, since Qt splits filters at ";;".
    // The first entry reads "text/plain;application/rtf;text/csv (*.txt *.rtf *.csv)".
    return QStringLiteral("%1 (%2);;%3")
        .arg(names.join(u';'), patterns.join(u' '), filters.join(QStringLiteral(";;")));
}
