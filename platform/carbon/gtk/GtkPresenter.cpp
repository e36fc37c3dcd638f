#include "carbon/gtk/GtkPresenter.h"

bool GtkPresenter::Start() { return false; }

bool GtkPresenter::IsRunning() { return false; }

GtkWindow* GtkPresenter::TopLevelOf(WindowRef) { return nullptr; }

GtkWidget* GtkPresenter::AreaOf(WindowRef) { return nullptr; }
