/* Spectrum-analyzer plug-ins (.SA libraries): the four exports.
 *
 * A plug-in is a Windows DLL with the extension .SA in the program directory.
 * It exports these four functions by their plain, undecorated names, with C
 * linkage and the cdecl convention (the caller pops the arguments). Every
 * argument is 32 bits wide on 32-bit Windows; on 64-bit Windows the handles
 * and the sample pointer are pointer-sized and the rest stay 32-bit ints.
 * The host ignores the return values.
 *
 *   SA_Initialize  once per wave display, when its window exists and has its
 *                  final size; the client rectangle found then is the drawing
 *                  size for the life of the instance.
 *   SA_Terminate   when the display's window is destroyed, before the library
 *                  is released.
 *   SA_Configure   on every left-button press in the display: next drawing mode.
 *   SA_Process     once per audio block while the engine plays. samples holds
 *                  count signed 16-bit values (count is a number of values, not
 *                  of frames), interleaved left/right when channels is 2; the
 *                  pointer is valid for the call only. count, rate > 0.
 *
 * index is the instance number 0..3 chosen by the host; a plug-in keeps one
 * instance per index and treats any index outside 0..3 as 0. Colours are
 * 0x00BBGGRR. bitmap is the display's skin picture or NULL; a plug-in may draw
 * into it but never deletes it. All calls come from the host's UI thread.
 *
 * Plug-in authors: include this header, define SA_BUILDING_PLUGIN before it,
 * and export the four names with a .def file, for example
 *     LIBRARY "MyScope.SA"
 *     EXPORTS
 *       SA_Initialize
 *       SA_Terminate
 *       SA_Configure
 *       SA_Process
 */
#ifndef MELODECK_SA_PLUGIN_H
#define MELODECK_SA_PLUGIN_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SA_CALL __cdecl

#ifdef SA_BUILDING_PLUGIN
#define SA_API __declspec(dllexport)
#else
#define SA_API
#endif

/* Function declarations, for the plug-in itself. */
SA_API int SA_CALL SA_Initialize(int index, HWND window, COLORREF penColor, COLORREF brushColor,
                                 HBITMAP bitmap);
SA_API int SA_CALL SA_Terminate(int index);
SA_API int SA_CALL SA_Configure(int index);
SA_API int SA_CALL SA_Process(int index, const short* samples, int count, int rate, int channels);

/* Pointer types, for the host resolving the exports with GetProcAddress. */
typedef int(SA_CALL* SA_InitializeProc)(int index, HWND window, COLORREF penColor,
                                        COLORREF brushColor, HBITMAP bitmap);
typedef int(SA_CALL* SA_TerminateProc)(int index);
typedef int(SA_CALL* SA_ConfigureProc)(int index);
typedef int(SA_CALL* SA_ProcessProc)(int index, const short* samples, int count, int rate,
                                     int channels);

/* The names to pass to GetProcAddress. */
#define SA_INITIALIZE_NAME "SA_Initialize"
#define SA_TERMINATE_NAME "SA_Terminate"
#define SA_CONFIGURE_NAME "SA_Configure"
#define SA_PROCESS_NAME "SA_Process"

/* Number of instances one loaded plug-in serves. */
#define SA_INSTANCE_COUNT 4

#ifdef __cplusplus
}
#endif

#endif /* MELODECK_SA_PLUGIN_H */
