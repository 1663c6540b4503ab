// The 241 members of QuarnEngine.KeyCode in declaration order, as KEY(Name, value).
#pragma once

// Holds the key table as an X-macro: QUARN_KEY_CODES(KEY) applies KEY to each name and value in
// turn, so one list can yield an enum, a name table or a registration sequence that stay in step.
// Nothing is generated until a user passes in a KEY macro. The entries are separated by spaces
// alone, so KEY has to bring its own comma or semicolon. The order is that of declaration, not of
// value: Delete (127) stands before Tab (9), and Keypad0 (256) before Alpha0 (48). Sorting the
// list would change whatever a user derives from position.
#define QUARN_KEY_CODES(KEY) \
    KEY(None, 0) KEY(Backspace, 8) KEY(Delete, 127) KEY(Tab, 9) KEY(Clear, 12) KEY(Return, 13) KEY(Pause, 19) KEY(Escape, 27) \
    KEY(Space, 32) KEY(Keypad0, 256) KEY(Keypad1, 257) KEY(Keypad2, 258) KEY(Keypad3, 259) KEY(Keypad4, 260) \
    KEY(Keypad5, 261) KEY(Keypad6, 262) KEY(Keypad7, 263) KEY(Keypad8, 264) KEY(Keypad9, 265) KEY(KeypadPeriod, 266) \
    KEY(KeypadDivide, 267) KEY(KeypadMultiply, 268) KEY(KeypadMinus, 269) KEY(KeypadPlus, 270) KEY(KeypadEnter, 271) \
    KEY(KeypadEquals, 272) KEY(UpArrow, 273) KEY(DownArrow, 274) KEY(RightArrow, 275) KEY(LeftArrow, 276) KEY(Insert, 277) \
    KEY(Home, 278) KEY(End, 279) KEY(PageUp, 280) KEY(PageDown, 281) KEY(F1, 282) KEY(F2, 283) KEY(F3, 284) KEY(F4, 285) \
    KEY(F5, 286) KEY(F6, 287) KEY(F7, 288) KEY(F8, 289) KEY(F9, 290) KEY(F10, 291) KEY(F11, 292) KEY(F12, 293) KEY(F13, 294) \
    KEY(F14, 295) KEY(F15, 296) KEY(Alpha0, 48) KEY(Alpha1, 49) KEY(Alpha2, 50) KEY(Alpha3, 51) KEY(Alpha4, 52) \
    KEY(Alpha5, 53) KEY(Alpha6, 54) KEY(Alpha7, 55) KEY(Alpha8, 56) KEY(Alpha9, 57) KEY(Exclaim, 33) KEY(DoubleQuote, 34) \
    KEY(Hash, 35) KEY(Dollar, 36) KEY(Ampersand, 38) KEY(Quote, 39) KEY(LeftParen, 40) KEY(RightParen, 41) KEY(Asterisk, 42) \
    KEY(Plus, 43) KEY(Comma, 44) KEY(Minus, 45) KEY(Period, 46) KEY(Slash, 47) KEY(Colon, 58) KEY(Semicolon, 59) KEY(Less, 60) \
    KEY(Equals, 61) KEY(Greater, 62) KEY(Question, 63) KEY(At, 64) KEY(LeftBracket, 91) KEY(Backslash, 92) \
    KEY(RightBracket, 93) KEY(Caret, 94) KEY(Underscore, 95) KEY(BackQuote, 96) KEY(A, 97) KEY(B, 98) KEY(C, 99) KEY(D, 100) \
    KEY(E, 101) KEY(F, 102) KEY(G, 103) KEY(H, 104) KEY(I, 105) KEY(J, 106) KEY(K, 107) KEY(L, 108) KEY(M, 109) KEY(N, 110) \
    KEY(O, 111) KEY(P, 112) KEY(Q, 113) KEY(R, 114) KEY(S, 115) KEY(T, 116) KEY(U, 117) KEY(V, 118) KEY(W, 119) KEY(X, 120) \
    KEY(Y, 121) KEY(Z, 122) KEY(Numlock, 300) KEY(CapsLock, 301) KEY(ScrollLock, 302) KEY(RightShift, 303) \
    KEY(LeftShift, 304) KEY(RightControl, 305) KEY(LeftControl, 306) KEY(RightAlt, 307) KEY(LeftAlt, 308) \
    KEY(LeftCommand, 310) KEY(LeftApple, 310) KEY(LeftWindows, 311) KEY(RightCommand, 309) KEY(RightApple, 309) \
    KEY(RightWindows, 312) KEY(AltGr, 313) KEY(Help, 315) KEY(Print, 316) KEY(SysReq, 317) KEY(Break, 318) KEY(Menu, 319) \
    KEY(Mouse0, 323) KEY(Mouse1, 324) KEY(Mouse2, 325) KEY(Mouse3, 326) KEY(Mouse4, 327) KEY(Mouse5, 328) KEY(Mouse6, 329) \
    KEY(JoystickButton0, 330) KEY(JoystickButton1, 331) KEY(JoystickButton2, 332) KEY(JoystickButton3, 333) \
    KEY(JoystickButton4, 334) KEY(JoystickButton5, 335) KEY(JoystickButton6, 336) KEY(JoystickButton7, 337) \
    KEY(JoystickButton8, 338) KEY(JoystickButton9, 339) KEY(JoystickButton10, 340) KEY(JoystickButton11, 341) \
    KEY(JoystickButton12, 342) KEY(JoystickButton13, 343) KEY(JoystickButton14, 344) KEY(JoystickButton15, 345) \
    KEY(JoystickButton16, 346) KEY(JoystickButton17, 347) KEY(JoystickButton18, 348) KEY(JoystickButton19, 349) \
    KEY(Joystick1Button0, 350) KEY(Joystick1Button1, 351) KEY(Joystick1Button2, 352) KEY(Joystick1Button3, 353) \
    KEY(Joystick1Button4, 354) KEY(Joystick1Button5, 355) KEY(Joystick1Button6, 356) KEY(Joystick1Button7, 357) \
    KEY(Joystick1Button8, 358) KEY(Joystick1Button9, 359) KEY(Joystick1Button10, 360) KEY(Joystick1Button11, 361) \
    KEY(Joystick1Button12, 362) KEY(Joystick1Button13, 363) KEY(Joystick1Button14, 364) KEY(Joystick1Button15, 365) \
    KEY(Joystick1Button16, 366) KEY(Joystick1Button17, 367) KEY(Joystick1Button18, 368) KEY(Joystick1Button19, 369) \
    KEY(Joystick2Button0, 370) KEY(Joystick2Button1, 371) KEY(Joystick2Button2, 372) KEY(Joystick2Button3, 373) \
    KEY(Joystick2Button4, 374) KEY(Joystick2Button5, 375) KEY(Joystick2Button6, 376) KEY(Joystick2Button7, 377) \
    KEY(Joystick2Button8, 378) KEY(Joystick2Button9, 379) KEY(Joystick2Button10, 380) KEY(Joystick2Button11, 381) \
    KEY(Joystick2Button12, 382) KEY(Joystick2Button13, 383) KEY(Joystick2Button14, 384) KEY(Joystick2Button15, 385) \
    KEY(Joystick2Button16, 386) KEY(Joystick2Button17, 387) KEY(Joystick2Button18, 388) KEY(Joystick2Button19, 389) \
    KEY(Joystick3Button0, 390) KEY(Joystick3Button1, 391) KEY(Joystick3Button2, 392) KEY(Joystick3Button3, 393) \
    KEY(Joystick3Button4, 394) KEY(Joystick3Button5, 395) KEY(Joystick3Button6, 396) KEY(Joystick3Button7, 397) \
    KEY(Joystick3Button8, 398) KEY(Joystick3Button9, 399) KEY(Joystick3Button10, 400) KEY(Joystick3Button11, 401) \
    KEY(Joystick3Button12, 402) KEY(Joystick3Button13, 403) KEY(Joystick3Button14, 404) KEY(Joystick3Button15, 405) \
    KEY(Joystick3Button16, 406) KEY(Joystick3Button17, 407) KEY(Joystick3Button18, 408) KEY(Joystick3Button19, 409) \
    KEY(Joystick4Button0, 410) KEY(Joystick4Button1, 411) KEY(Joystick4Button2, 412) KEY(Joystick4Button3, 413) \
    KEY(Joystick4Button4, 414) KEY(Joystick4Button5, 415) KEY(Joystick4Button6, 416) KEY(Joystick4Button7, 417) \
    KEY(Joystick4Button8, 418) KEY(Joystick4Button9, 419) KEY(Joystick4Button10, 420) KEY(Joystick4Button11, 421) \
    KEY(Joystick4Button12, 422) KEY(Joystick4Button13, 423) KEY(Joystick4Button14, 424) KEY(Joystick4Button15, 425) \
    KEY(Joystick4Button16, 426) KEY(Joystick4Button17, 427) KEY(Joystick4Button18, 428) KEY(Joystick4Button19, 429)
