// Testing aid of Authorization Services: lets tests run a stand-in for the
// launcher and pick a helper elsewhere than the installed one. The helper
// still has to pass every check the installed one does. The program itself
// never calls it.
#pragma once

// Null for either puts back the fixed path.
void AuthorizationTestingSetPaths(const char* helper, const char* launcher);
