// The maker-logo screen, the first screen of the program: the logo fades in
// over one second and the title follows after four.
#pragma once

// One 20 ms step of the logo screen's timing; does nothing on other screens.
void StepLogoScreen();
