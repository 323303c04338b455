/*
 * Chooses between an installed port list and the system's own; installed reads the shared pointer
 * on each call, so an install takes effect from the next call.
 */
#include "ui/dialogs/SerialPortList.h"

#include "core/modGlobals_checks.h"

#include <QSerialPortInfo>

namespace {
SerialPortList*& currentList() {
    static SerialPortList* list = nullptr;
    return list;
}
} // namespace

bool SerialPortList::isAvailable(const QString& path) const {
    return modGlobals::IsSerialPortAvailable(path);
}

SerialPortList& SerialPortList::installed() {
    static SystemSerialPortList system;
    SerialPortList* list = currentList();
    return list ? *list : system;
}

void SerialPortList::install(SerialPortList* list) {
    currentList() = list;
}

QStringList SystemSerialPortList::ports() const {
    QStringList paths;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    // systemLocation gives the full device path, where portName would give only the bare name.
    for (const QSerialPortInfo& info : infos)
        paths << info.systemLocation();
    return paths;
}
