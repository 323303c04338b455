#include "ccLogo.h"

ccLogo::ccLogo(QWidget* parent) : QWidget(parent) {}

ccLogo::~ccLogo() = default;
