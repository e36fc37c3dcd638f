// The clipboard as the text panes and their tasks use it: the system scrap
// by data type.
#pragma once

#include "base/MacTypes.h"

namespace TextScrap {

// 0 when the scrap holds no data of the type.
long DataSize(ResType type);
// A new handle the caller owns; null when there is no data of the type.
Handle GetData(ResType type);
// Empties the scrap.
void Empty();
// Adds the data under the type; the caller keeps the handle.
void PutData(ResType type, Handle data);
// The clipboard's window shows what the scrap holds now.
void Changed();

} // namespace TextScrap
