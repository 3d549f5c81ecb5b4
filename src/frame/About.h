#pragma once

#include <QString>

// The About message of the "?" button.
QString AboutTitle();
QString AboutText();
