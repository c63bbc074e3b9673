// The configuration sub-program.
#pragma once

void run_configuration();
