// The list of collaborators that every collaborator keeps of its providers
// and of its dependents. It does not own the collaborators it lists.
#pragma once

#include "src/foundation/collections/CCollaborator.h"
#include "src/foundation/collections/TPtrArray.h"
