#pragma once

// QUELOVST_NONBLOCKING marks a function that must never block: no allocation, no free, no
// lock, no I/O. Built with clang's -fsanitize=realtime, the program stops at the first such
// call made while one of these functions runs. Other compilers ignore the mark.
#if defined(__clang__) && defined(__has_cpp_attribute)
#if __has_cpp_attribute(clang::nonblocking)
#define QUELOVST_NONBLOCKING [[clang::nonblocking]]
#endif
#endif

#ifndef QUELOVST_NONBLOCKING
#define QUELOVST_NONBLOCKING
#endif
