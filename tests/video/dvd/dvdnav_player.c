/* A stand-in for a DVD player in the tests: it follows a disc's navigation
 * with libdvdnav and prints what it does, one line at a time.
 *
 *   dvdnav_player DISC plays N     follows first play through N title starts
 *                                  ("title T chapter C" for each)
 *   dvdnav_player DISC buttons     follows first play to the first menu with
 *                                  buttons ("menu buttons N", then "rect B x0
 *                                  y0 x1 y1" for each), then for each button
 *                                  starts again, activates it and tells what
 *                                  follows ("button B title T chapter C", or
 *                                  "button B menu buttons N" for another page)
 *   dvdnav_player DISC press B...  follows first play to the first menu and
 *                                  presses the buttons in turn, each in the
 *                                  menu the one before led to
 *
 * Every run ends: reading stops after a fixed number of blocks. */
#include <dvdnav/dvdnav.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kMostBlocks = 200000 };

static dvdnav_t* Open(const char* disc) {
    dvdnav_t* nav = NULL;
    if (dvdnav_open(&nav, disc) != DVDNAV_STATUS_OK) {
        fprintf(stderr, "cannot open %s\n", disc);
        exit(2);
    }
    dvdnav_set_readahead_flag(nav, 0);
    dvdnav_set_PGC_positioning_flag(nav, 1);
    return nav;
}

/* Reads until a title starts playing (a cell in the title domain whose
 * title differs from the last one told), or until a menu shows buttons
 * when wantMenu is set. Answers 1 when found. */
enum { kNothing = 0, kTitle = 1, kMenu = 2 };

static int Run(dvdnav_t* nav, int wantMenu, int* lastTitle, int* title, int* chapter, pci_t** pci) {
    uint8_t block[DVD_VIDEO_LB_LEN];
    for (int n = 0; n < kMostBlocks; ++n) {
        int32_t event = 0, length = 0;
        if (dvdnav_get_next_block(nav, block, &event, &length) != DVDNAV_STATUS_OK) {
            fprintf(stderr, "read error: %s\n", dvdnav_err_to_string(nav));
            return 0;
        }
        switch (event) {
        case DVDNAV_STILL_FRAME:
            if (wantMenu) {
                pci_t* p = dvdnav_get_current_nav_pci(nav);
                if (p && p->hli.hl_gi.btn_ns > 0 && dvdnav_is_domain_vmgm(nav)) {
                    *pci = p;
                    return kMenu;
                }
            }
            dvdnav_still_skip(nav);
            break;
        case DVDNAV_WAIT:
            dvdnav_wait_skip(nav);
            break;
        case DVDNAV_CELL_CHANGE:
            if (dvdnav_is_domain_vts(nav)) {
                int32_t t = 0, c = 0;
                dvdnav_current_title_info(nav, &t, &c);
                if (t > 0 && (t != *lastTitle || c == 1)) {
                    *lastTitle = t;
                    *title = t;
                    *chapter = c;
                    return kTitle;
                }
            }
            break;
        case DVDNAV_STOP:
            return 0;
        default:
            break;
        }
    }
    fprintf(stderr, "gave up after %d blocks\n", kMostBlocks);
    return 0;
}

/* Each time a title starts (its first cell begins), one line. */
static int Plays(const char* disc, int count) {
    dvdnav_t* nav = Open(disc);
    uint8_t block[DVD_VIDEO_LB_LEN];
    int told = 0;
    for (int n = 0; n < kMostBlocks && told < count; ++n) {
        int32_t event = 0, length = 0;
        if (dvdnav_get_next_block(nav, block, &event, &length) != DVDNAV_STATUS_OK) break;
        if (event == DVDNAV_STILL_FRAME) dvdnav_still_skip(nav);
        if (event == DVDNAV_WAIT) dvdnav_wait_skip(nav);
        if (event == DVDNAV_STOP) break;
        if (event == DVDNAV_CELL_CHANGE && dvdnav_is_domain_vts(nav)) {
            const dvdnav_cell_change_event_t* cell = (const dvdnav_cell_change_event_t*)block;
            int32_t title = 0, chapter = 0;
            dvdnav_current_title_info(nav, &title, &chapter);
            if (cell->cellN == 1) {
                printf("title %d chapter %d\n", title, chapter);
                fflush(stdout);
                ++told;
            }
        }
    }
    dvdnav_close(nav);
    return 0;
}

static int Buttons(const char* disc) {
    dvdnav_t* nav = Open(disc);
    int last = 0, title = 0, chapter = 0;
    pci_t* pci = NULL;
    if (Run(nav, 1, &last, &title, &chapter, &pci) != kMenu) {
        printf("no menu\n");
        dvdnav_close(nav);
        return 1;
    }
    const int buttons = pci->hli.hl_gi.btn_ns;
    printf("menu buttons %d\n", buttons);
    for (int b = 1; b <= buttons; ++b) {
        const btni_t* info = &pci->hli.btnit[b - 1];
        printf("rect %d %d %d %d %d\n", b, info->x_start, info->y_start, info->x_end, info->y_end);
    }
    dvdnav_close(nav);
    for (int b = 1; b <= buttons; ++b) {
        nav = Open(disc);
        last = 0;
        if (Run(nav, 1, &last, &title, &chapter, &pci) != kMenu) break;
        dvdnav_button_select_and_activate(nav, pci, b);
        const int found = Run(nav, 1, &last, &title, &chapter, &pci);
        if (found == kTitle)
            printf("button %d title %d chapter %d\n", b, title, chapter);
        else if (found == kMenu)
            printf("button %d menu buttons %d\n", b, pci->hli.hl_gi.btn_ns);
        else
            printf("button %d nothing\n", b);
        fflush(stdout);
        dvdnav_close(nav);
    }
    return 0;
}

static int Press(const char* disc, int count, char** buttons) {
    dvdnav_t* nav = Open(disc);
    int last = 0, title = 0, chapter = 0;
    pci_t* pci = NULL;
    int found = Run(nav, 1, &last, &title, &chapter, &pci);
    for (int i = 0; i < count && found == kMenu; ++i) {
        dvdnav_button_select_and_activate(nav, pci, atoi(buttons[i]));
        found = Run(nav, 1, &last, &title, &chapter, &pci);
    }
    if (found == kTitle)
        printf("title %d chapter %d\n", title, chapter);
    else if (found == kMenu)
        printf("menu buttons %d\n", pci->hli.hl_gi.btn_ns);
    else
        printf("nothing\n");
    dvdnav_close(nav);
    return 0;
}

int main(int argc, char** argv) {
    if (argc >= 3 && strcmp(argv[2], "press") == 0) return Press(argv[1], argc - 3, argv + 3);
    if (argc >= 4 && strcmp(argv[2], "plays") == 0) return Plays(argv[1], atoi(argv[3]));
    if (argc >= 3 && strcmp(argv[2], "buttons") == 0) return Buttons(argv[1]);
    fprintf(stderr, "usage: %s DISC plays N | DISC buttons | DISC press B...\n", argv[0]);
    return 2;
}
