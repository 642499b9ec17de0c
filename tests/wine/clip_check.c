/* clip_check.exe: shows clips through Windows' own readers, under Wine, and compares every
 * frame with the pixels the test expects.
 *
 *   clip_check [--transparent] EXPECTED CLIP...
 *
 * EXPECTED holds the width, the height and the frame count (32-bit little-endian each), then
 * every frame's pixels as red, green, blue, top row first. Each CLIP is read twice: every frame
 * through the AVI library (AVIStreamGetFrame, which decompresses through the codec the stream
 * names), and every frame drawn by an Animation control (ACM_OPEN, then ACM_PLAY from frame i to
 * frame i), its pixels copied out of the control. Exits 0 when every frame of every clip
 * matched, 1 when one did not, 2 when something could not be read or made.
 *
 * With --transparent the clips are only drawn, by an Animation control in transparent mode
 * (ACS_TRANSPARENT) on a window whose WM_CTLCOLORSTATIC answers with kWindowColour; EXPECTED
 * then holds that colour wherever the control is to show the window instead of the frame. */
#include <windows.h>

#include <commctrl.h>
#include <stdio.h>
#include <stdlib.h>
#include <vfw.h>

/* The window's colour behind a transparent Animation control: in no clip of the tests. */
#define kWindowColour RGB(0x12, 0x34, 0x56)

static HBRUSH windowBrush;
static int transparentMode;

static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CTLCOLORSTATIC) return (LRESULT)windowBrush;
  return DefWindowProcW(window, message, wParam, lParam);
}

typedef struct {
  int width, height, frames;
  unsigned char *rgb; /* frames * height * width * 3 */
} Expected;

static int readExpected(const wchar_t *path, Expected *e) {
  FILE *f = _wfopen(path, L"rb");
  int header[3];
  size_t bytes;
  if (!f) return 0;
  if (fread(header, sizeof header, 1, f) != 1) return fclose(f), 0;
  e->width = header[0];
  e->height = header[1];
  e->frames = header[2];
  bytes = (size_t)e->width * e->height * 3 * e->frames;
  e->rgb = malloc(bytes);
  if (!e->rgb || fread(e->rgb, 1, bytes, f) != bytes) return fclose(f), 0;
  fclose(f);
  return 1;
}

static const unsigned char *expectedPixel(const Expected *e, int frame, int x, int y) {
  return e->rgb + (((size_t)frame * e->height + y) * e->width + x) * 3;
}

/* The colour of pixel (x, y), y from the top, of a packed DIB of 8, 24 or 32 bits. */
static int dibPixel(const BITMAPINFOHEADER *h, int x, int y, unsigned char rgb[3]) {
  const RGBQUAD *colours = (const RGBQUAD *)((const BYTE *)h + h->biSize);
  int colourCount = h->biBitCount <= 8 ? (h->biClrUsed ? (int)h->biClrUsed : 1 << h->biBitCount)
                                       : 0;
  const BYTE *bits = (const BYTE *)colours + colourCount * sizeof(RGBQUAD);
  int stride = ((h->biWidth * h->biBitCount + 31) / 32) * 4;
  int row = h->biHeight > 0 ? h->biHeight - 1 - y : y;
  const BYTE *p = bits + (size_t)row * stride;
  if (h->biCompression != BI_RGB) return 0;
  if (h->biBitCount == 8) {
    RGBQUAD c = colours[p[x]];
    rgb[0] = c.rgbRed, rgb[1] = c.rgbGreen, rgb[2] = c.rgbBlue;
  } else if (h->biBitCount == 24 || h->biBitCount == 32) {
    p += x * (h->biBitCount / 8);
    rgb[0] = p[2], rgb[1] = p[1], rgb[2] = p[0];
  } else {
    return 0;
  }
  return 1;
}

static int compareFrame(const Expected *e, const char *reader, const wchar_t *clip, int frame,
                        const BITMAPINFOHEADER *h) {
  int x, y;
  unsigned char rgb[3];
  if (h->biWidth != e->width || abs(h->biHeight) != e->height) {
    printf("%s: %ls frame %d is %ld x %ld\n", reader, clip, frame, h->biWidth, h->biHeight);
    return 0;
  }
  for (y = 0; y < e->height; ++y) {
    for (x = 0; x < e->width; ++x) {
      const unsigned char *want = expectedPixel(e, frame, x, y);
      if (!dibPixel(h, x, y, rgb)) {
        printf("%s: %ls frame %d: %d-bit compression %lu\n", reader, clip, frame, h->biBitCount,
               h->biCompression);
        return 0;
      }
      if (rgb[0] != want[0] || rgb[1] != want[1] || rgb[2] != want[2]) {
        printf("%s: %ls frame %d pixel (%d, %d) is %02x%02x%02x, not %02x%02x%02x\n", reader, clip,
               frame, x, y, rgb[0], rgb[1], rgb[2], want[0], want[1], want[2]);
        return 0;
      }
    }
  }
  return 1;
}

/* 1 when every frame matched, 0 when one did not, -1 when the clip could not be read. */
static int checkAviLibrary(const Expected *e, const wchar_t *clip) {
  PAVIFILE file;
  PAVISTREAM stream;
  PGETFRAME frames;
  LONG count, i;
  int result = 1;
  if (AVIFileOpenW(&file, clip, OF_READ, NULL) != 0) {
    printf("AVIFileOpen: %ls cannot be opened\n", clip);
    return -1;
  }
  if (AVIFileGetStream(file, &stream, streamtypeVIDEO, 0) != 0) {
    printf("AVIFileGetStream: %ls has no video stream\n", clip);
    AVIFileRelease(file);
    return -1;
  }
  count = AVIStreamLength(stream);
  frames = AVIStreamGetFrameOpen(stream, NULL);
  if (!frames || count != e->frames) {
    printf("AVIStreamGetFrameOpen: %ls: %s, %ld frames\n", clip, frames ? "open" : "failed",
           count);
    result = -1;
  }
  for (i = 0; result == 1 && i < count; ++i) {
    const BITMAPINFOHEADER *h = AVIStreamGetFrame(frames, i);
    if (!h) {
      printf("AVIStreamGetFrame: %ls frame %ld failed\n", clip, i);
      result = 0;
    } else if (!compareFrame(e, "AVIStreamGetFrame", clip, i, h)) {
      result = 0;
    }
  }
  if (frames) AVIStreamGetFrameClose(frames);
  AVIStreamRelease(stream);
  AVIFileRelease(file);
  return result;
}

static void pumpMessages(void) {
  MSG msg;
  while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

static int checkAnimationControl(const Expected *e, const wchar_t *clip) {
  HWND top, animation;
  HDC memory;
  HBITMAP section;
  void *bits;
  BITMAPINFO info;
  int i, result = 1;
  top = CreateWindowExW(WS_EX_TOPMOST, L"ClipCheckWindow", L"clip_check", WS_POPUP | WS_VISIBLE,
                        0, 0, e->width + 16, e->height + 16, NULL, NULL, GetModuleHandleW(NULL),
                        NULL);
  animation = CreateWindowExW(
      0, ANIMATE_CLASSW, NULL, WS_CHILD | WS_VISIBLE | (transparentMode ? ACS_TRANSPARENT : 0), 0,
      0, e->width, e->height, top, NULL, GetModuleHandleW(NULL), NULL);
  if (!top || !animation) {
    printf("the Animation control cannot be made\n");
    return -1;
  }
  UpdateWindow(top);
  pumpMessages();
  if (!SendMessageW(animation, ACM_OPENW, 0, (LPARAM)clip)) {
    printf("ACM_OPEN: the Animation control does not open %ls\n", clip);
    DestroyWindow(top);
    return -1;
  }
  pumpMessages();

  ZeroMemory(&info, sizeof info);
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = e->width;
  info.bmiHeader.biHeight = -e->height; /* top row first */
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  memory = CreateCompatibleDC(NULL);
  section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, NULL, 0);
  SelectObject(memory, section);
  for (i = 0; result == 1 && i < e->frames; ++i) {
    HDC shown;
    BITMAPINFOHEADER *copy;
    if (!SendMessageW(animation, ACM_PLAY, 1, MAKELONG(i, i))) {
      printf("ACM_PLAY: %ls frame %d refused\n", clip, i);
      result = 0;
      break;
    }
    shown = GetDC(animation);
    BitBlt(memory, 0, 0, e->width, e->height, shown, 0, 0, SRCCOPY);
    ReleaseDC(animation, shown);
    GdiFlush();
    /* The copied pixels as a packed DIB, for the comparison above. */
    copy = malloc(sizeof(BITMAPINFOHEADER) + (size_t)e->width * e->height * 4);
    *copy = info.bmiHeader;
    memcpy(copy + 1, bits, (size_t)e->width * e->height * 4);
    if (!compareFrame(e, "Animation control", clip, i, copy)) result = 0;
    free(copy);
  }
  DeleteDC(memory);
  DeleteObject(section);
  DestroyWindow(top);
  pumpMessages();
  return result;
}

int wmain(int argc, wchar_t **argv) {
  Expected expected;
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_ANIMATE_CLASS};
  WNDCLASSW windowClass;
  int i, failed = 0;
  if (argc > 1 && wcscmp(argv[1], L"--transparent") == 0) {
    transparentMode = 1;
    --argc;
    ++argv;
  }
  if (argc < 3) {
    printf("usage: clip_check [--transparent] EXPECTED CLIP...\n");
    return 2;
  }
  if (!readExpected(argv[1], &expected)) {
    printf("%ls cannot be read\n", argv[1]);
    return 2;
  }
  InitCommonControlsEx(&controls);
  ZeroMemory(&windowClass, sizeof windowClass);
  windowBrush = CreateSolidBrush(kWindowColour);
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = GetModuleHandleW(NULL);
  windowClass.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
  windowClass.lpszClassName = L"ClipCheckWindow";
  RegisterClassW(&windowClass);
  AVIFileInit();
  for (i = 2; i < argc; ++i) {
    /* The AVI library knows nothing of transparency: in that mode only the control is asked. */
    int library = transparentMode ? 1 : checkAviLibrary(&expected, argv[i]);
    int control = checkAnimationControl(&expected, argv[i]);
    if (library < 0 || control < 0) {
      AVIFileExit();
      return 2;
    }
    if (library && control) {
      printf("%ls: %d frames match through the AVI library and the Animation control\n", argv[i],
             expected.frames);
    } else {
      failed = 1;
    }
  }
  AVIFileExit();
  return failed;
}
