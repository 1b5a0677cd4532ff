/* resource.h: the numbers of Quorvellan's resources and dialog controls,
   shared by the resource script (quorvellan.rc) and the C++ code. Plain
   #defines, because the resource compiler reads this file too. */
#ifndef QUORVELLAN_RESOURCE_H
#define QUORVELLAN_RESOURCE_H

/* The icon group: the saver window class's icon and the dialog's picture. */
#define IDI_QUORVELLAN 100

/* The string table: the description the system lists the saver by. */
#define IDS_DESCRIPTION 1

/* The configuration dialog and its controls. */
#define IDD_CONFIGURE 2003
#define IDC_DESKTOP_MODE 1011
#define IDC_FIXED_MODE 1012
#define IDC_HARDWARE 1013
#define IDC_SOFTWARE_ONLY 1014
#define IDC_BALL_COUNT 1024
#define IDC_STATIC_VIEW 1025
#define IDC_PANNING_VIEW 1026

/* Controls the code never addresses. */
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#endif
