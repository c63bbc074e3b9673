// The overflow test screen: how the blocks wrap at the board's edges.
#pragma once

// Runs the screen until Escape, Q or "Quitter"; test_mode is set meanwhile.
void overflow_test();
