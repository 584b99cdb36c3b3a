#pragma once

#include <QString>

class EditParam;

// Whether a number field shows its text whole, as painted: every character inside the
// field (nothing scrolled out of sight) and its unit inside the field, right of the last
// digit. Empty when it does; otherwise what is cut, prefixed with `what`.
QString FieldTextCut(EditParam* field, const QString& what);
