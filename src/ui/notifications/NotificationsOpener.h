#pragma once

// Gives the settings panel's notifications button this window. Called once at start-up.
void installNotificationsOpener();
