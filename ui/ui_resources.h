#pragma once
// The program's own pictures live in a resource file compiled into this library; a static
// library's resources must be registered once before the first use.
void InitUiResources();
