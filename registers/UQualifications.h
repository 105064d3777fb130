#pragma once
// Other professional qualifications: what the main window calls.

// Lets the user pick a qualification kind and opens its list.
bool ExecuteOtherQualification();
