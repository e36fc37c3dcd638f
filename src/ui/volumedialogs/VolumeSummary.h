// The summary line of the volume dialogs: how many items the tree holds and
// how much room the volume takes, in two captions under the cards.
#pragma once

#include "src/builders/iso/tISOTreeInfo.h"

class CCaption;
class CDirector;
class CISOBuilder;

// The caption put in the place of the dialog's item, in the application font
// at size; themed captions take the small system font.
CCaption* MakeSummaryCaption(CDirector& dialog, long item, short size, bool themed);
// Recounts the tree into summary and shows it; macNames counts folders, else
// directories. Answers the volume's sector count.
long ShowTreeSummary(CISOBuilder& builder, tISOTreeInfo& summary, CCaption* items, CCaption* size,
                     bool macNames);
