// DOS and run-time library services (filled in with the DOS layer).
#pragma once
