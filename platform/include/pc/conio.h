// Keyboard (filled in with the input devices).
#pragma once
