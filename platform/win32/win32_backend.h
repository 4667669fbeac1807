// What the Windows backend's files share. Only the backend includes this header.
#pragma once

// 1 once after Ctrl+C, Ctrl+Break or the console's closing arrived (the request is then
// taken); 0 otherwise.
int win32TakeCloseRequest();
