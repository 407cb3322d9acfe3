// The package both programs belong to: its name, version and licence, as
// --version shows them (each program adds the version its own screen shows). cmake/Packaging.cmake reads kPackageVersion from this
// file for the package it builds, so the two cannot disagree.
#ifndef KW_COMMON_PACKAGE_VERSION_H_
#define KW_COMMON_PACKAGE_VERSION_H_

// The DOS programs' own version, "0" beta "03", as a Debian version: the tilde
// sorts it before a final 0.03.
inline constexpr char kPackageVersion[] = "0.03~beta";
inline constexpr char kPackageTitle[] = "Kelpwood board tools";
inline constexpr char kCopyrightLine[] = "Copyright (c) 2026 The Kelpwood board tools authors";
#ifdef _WIN32
// The zip that make windows-dist makes holds the licence beside the programs.
inline constexpr char kLicenceLine[] = "Licence: MIT, with no warranty. The full text is in the file LICENSE.TXT";
inline constexpr char kLicenceWhereLine[] = "beside the programs.";
#else
inline constexpr char kLicenceLine[] = "Licence: MIT, with no warranty. The full text is in the file LICENSE,";
inline constexpr char kLicenceWhereLine[] = "installed as share/doc/kelpwood-board-tools/copyright.";
#endif

#endif  // KW_COMMON_PACKAGE_VERSION_H_
