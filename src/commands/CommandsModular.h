// The Modular-mode commands on S, fusion and simple currents of the current theory.
#pragma once

// Hands the commands over and installs the facade's hooks for a newly computed theory.
void installModularCommands();

// "s": elements of S, all of them, a row or one; "fusion": fusion products, all of them, those of
// one field, of one pair, or one coefficient.
int COM_s(void** params, int parnum);
int COM_fusion(void** params, int parnum);
// "check symmetry": S against its transpose.
int COM_check_sym(void** params, int parnum);
// "check unitarity": S S^dagger = 1, on all fields or on the rows and columns given.
int COM_check_unit(void** params, int parnum);
// "check orbits": the algebraic simple-current action against fusion.
int COM_check_orb(void** params, int parnum);
// "check conjugates": the conjugates of the current theory against those S^2 gives.
int COM_check_conj(void** params, int parnum);
