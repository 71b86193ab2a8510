// VQConsts: the six built-in text tables, the choice of one by the user's locale, and the
// version check.
#include "kolvex/utils/consts.h"

#include "kolvex/platform/component.h"
#include "kolvex/platform/dialogs.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace vq {

// Supplies the user-visible texts of the program and warns when the host was built for another
// version. The environment gives a locale name, its language part becomes a primary language id,
// and that id picks a built-in table, which is copied into the global LocaleStrings at start-up
// and again by DetectLocale. The tables, the member pointers and the field names are parallel
// arrays joined only by position. The version part is separate: SetVersion stores what the host
// declares and CheckVersion compares it with the library's own constants.
static_assert(sizeof(TVQLocaleStrings) == LocaleStringCount * sizeof(std::string),
              "TVQLocaleStrings holds exactly its texts");

namespace {

// Maps a position to a member of TVQLocaleStrings, so that code can walk the texts by number.
// Entry 7 is LS_PageStr, hence element 7 of each table holds the word for a page. This order must
// match the names and the six tables below; the compiler checks no order, and a swap would show
// one text in place of another. A new field needs an entry here too: a short initializer still
// compiles and leaves null member pointers at the end, which must not be dereferenced.
constexpr std::array<std::string TVQLocaleStrings::*, LocaleStringCount> kFields = {
    &TVQLocaleStrings::LS_PrintingInProgressStr,
    &TVQLocaleStrings::LS_FilterInProgressStr,
    &TVQLocaleStrings::LS_PreparingReportStr,
    &TVQLocaleStrings::LS_PrinterNotFoundStr,
    &TVQLocaleStrings::LS_NoPathToPrinterStr,
    &TVQLocaleStrings::LS_LoadDefaultConfigStr,
    &TVQLocaleStrings::LS_PrinterDriverErrorStr,
    &TVQLocaleStrings::LS_PageStr,
    &TVQLocaleStrings::LS_PrepareErrorStr,
    &TVQLocaleStrings::LS_PageBreakStr,
    &TVQLocaleStrings::LS_PageMendStr,
    &TVQLocaleStrings::LS_ReportEndStr,
    &TVQLocaleStrings::LS_FileNotFoundStr,
    &TVQLocaleStrings::LS_FileNameStr,
    &TVQLocaleStrings::LS_AllFileTypesStr,
    &TVQLocaleStrings::LS_LoadReportStr,
    &TVQLocaleStrings::LS_NotFoundStr,
    &TVQLocaleStrings::LS_WaitStr,
    &TVQLocaleStrings::LS_FinishedStr,
    &TVQLocaleStrings::LS_CancelStr,
    &TVQLocaleStrings::LS_CloseStr,
    &TVQLocaleStrings::LS_SaveStr,
    &TVQLocaleStrings::LS_SendStr,
    &TVQLocaleStrings::LS_PrintStr,
    &TVQLocaleStrings::LS_AboutTheStr,
    &TVQLocaleStrings::LS_PreviewStr,
    &TVQLocaleStrings::LS_OfStr,
    &TVQLocaleStrings::LS_ZoomStr,
    &TVQLocaleStrings::LS_FirstPageStr,
    &TVQLocaleStrings::LS_PriorPageStr,
    &TVQLocaleStrings::LS_NextPageStr,
    &TVQLocaleStrings::LS_LastPageStr,
    &TVQLocaleStrings::LS_EntirePageStr,
    &TVQLocaleStrings::LS_EntireWidthStr,
    &TVQLocaleStrings::LS_MultiplePagesStr,
    &TVQLocaleStrings::LS_ConfigPrinterStr,
    &TVQLocaleStrings::LS_SaveToFileStr,
    &TVQLocaleStrings::LS_SendToStr,
    &TVQLocaleStrings::LS_PrinterStr,
    &TVQLocaleStrings::LS_NameStr,
    &TVQLocaleStrings::LS_PrintToFileStr,
    &TVQLocaleStrings::LS_PrintInBackgroundStr,
    &TVQLocaleStrings::LS_OptionsStr,
    &TVQLocaleStrings::LS_SaveInBackground,
    &TVQLocaleStrings::LS_PageRangeStr,
    &TVQLocaleStrings::LS_CopyAsImageStr,
    &TVQLocaleStrings::LS_RangeFromStr,
    &TVQLocaleStrings::LS_RangeToStr,
    &TVQLocaleStrings::LS_AllStr,
    &TVQLocaleStrings::LS_PagesStr,
    &TVQLocaleStrings::LS_SelectionStr,
    &TVQLocaleStrings::LS_CopiesStr,
    &TVQLocaleStrings::LS_NumberOfCopiesStr,
    &TVQLocaleStrings::LS_OkStr,
    &TVQLocaleStrings::LS_DivideScreenStr,
    &TVQLocaleStrings::LS_InvalidNameStr,
    &TVQLocaleStrings::LS_DuplicateNameStr,
    &TVQLocaleStrings::LS_UseFilterStr,
    &TVQLocaleStrings::LS_WebPageStr,
    &TVQLocaleStrings::LS_RichFormatStr,
    &TVQLocaleStrings::LS_PDFFormatStr,
    &TVQLocaleStrings::LS_XLSFormatStr,
    &TVQLocaleStrings::LS_AtStr,
    &TVQLocaleStrings::LS_FormStr,
    &TVQLocaleStrings::LS_DefaultStr,
    &TVQLocaleStrings::LS_ZoomInStr,
    &TVQLocaleStrings::LS_ZoomOutStr,
    &TVQLocaleStrings::LS_CopyStr,
    &TVQLocaleStrings::LS_EditStr,
    &TVQLocaleStrings::LS_FindCaptionStr,
    &TVQLocaleStrings::LS_TextToFindStr,
    &TVQLocaleStrings::LS_FindNextStr,
    &TVQLocaleStrings::LS_WholeWordsStr,
    &TVQLocaleStrings::LS_MatchCaseStr,
    &TVQLocaleStrings::LS_DirectionUpStr,
    &TVQLocaleStrings::LS_DirectionDownStr,
    &TVQLocaleStrings::LS_DirectionCaptionStr,
    &TVQLocaleStrings::LS_ColumnsStr,
    &TVQLocaleStrings::LS_SetupStr,
    &TVQLocaleStrings::LS_FontSizeError,
    &TVQLocaleStrings::LS_OddPages,
    &TVQLocaleStrings::LS_EvenPages,
    &TVQLocaleStrings::LS_OddPagesOnly,
    &TVQLocaleStrings::LS_EvenPagesOnly,
    &TVQLocaleStrings::LS_AllOddAndEven,
    &TVQLocaleStrings::LS_PrintDialogError,
    &TVQLocaleStrings::LS_PageSelectionHint,
    &TVQLocaleStrings::LS_DefaultJobTitle,
    &TVQLocaleStrings::LS_LastFooMsg,
};

// The member names as text, in the order of kFields, so that one index gives both a field and its
// name. Nothing ties a string here to the member it spells, so renaming or moving a field means
// editing both arrays by hand. A missing entry at the end would compile and leave a null pointer,
// which LocaleStringFieldName would hand to its caller.
constexpr std::array<const char*, LocaleStringCount> kFieldNames = {
    "LS_PrintingInProgressStr",
    "LS_FilterInProgressStr",
    "LS_PreparingReportStr",
    "LS_PrinterNotFoundStr",
    "LS_NoPathToPrinterStr",
    "LS_LoadDefaultConfigStr",
    "LS_PrinterDriverErrorStr",
    "LS_PageStr",
    "LS_PrepareErrorStr",
    "LS_PageBreakStr",
    "LS_PageMendStr",
    "LS_ReportEndStr",
    "LS_FileNotFoundStr",
    "LS_FileNameStr",
    "LS_AllFileTypesStr",
    "LS_LoadReportStr",
    "LS_NotFoundStr",
    "LS_WaitStr",
    "LS_FinishedStr",
    "LS_CancelStr",
    "LS_CloseStr",
    "LS_SaveStr",
    "LS_SendStr",
    "LS_PrintStr",
    "LS_AboutTheStr",
    "LS_PreviewStr",
    "LS_OfStr",
    "LS_ZoomStr",
    "LS_FirstPageStr",
    "LS_PriorPageStr",
    "LS_NextPageStr",
    "LS_LastPageStr",
    "LS_EntirePageStr",
    "LS_EntireWidthStr",
    "LS_MultiplePagesStr",
    "LS_ConfigPrinterStr",
    "LS_SaveToFileStr",
    "LS_SendToStr",
    "LS_PrinterStr",
    "LS_NameStr",
    "LS_PrintToFileStr",
    "LS_PrintInBackgroundStr",
    "LS_OptionsStr",
    "LS_SaveInBackground",
    "LS_PageRangeStr",
    "LS_CopyAsImageStr",
    "LS_RangeFromStr",
    "LS_RangeToStr",
    "LS_AllStr",
    "LS_PagesStr",
    "LS_SelectionStr",
    "LS_CopiesStr",
    "LS_NumberOfCopiesStr",
    "LS_OkStr",
    "LS_DivideScreenStr",
    "LS_InvalidNameStr",
    "LS_DuplicateNameStr",
    "LS_UseFilterStr",
    "LS_WebPageStr",
    "LS_RichFormatStr",
    "LS_PDFFormatStr",
    "LS_XLSFormatStr",
    "LS_AtStr",
    "LS_FormStr",
    "LS_DefaultStr",
    "LS_ZoomInStr",
    "LS_ZoomOutStr",
    "LS_CopyStr",
    "LS_EditStr",
    "LS_FindCaptionStr",
    "LS_TextToFindStr",
    "LS_FindNextStr",
    "LS_WholeWordsStr",
    "LS_MatchCaseStr",
    "LS_DirectionUpStr",
    "LS_DirectionDownStr",
    "LS_DirectionCaptionStr",
    "LS_ColumnsStr",
    "LS_SetupStr",
    "LS_FontSizeError",
    "LS_OddPages",
    "LS_EvenPages",
    "LS_OddPagesOnly",
    "LS_EvenPagesOnly",
    "LS_AllOddAndEven",
    "LS_PrintDialogError",
    "LS_PageSelectionHint",
    "LS_DefaultJobTitle",
    "LS_LastFooMsg",
};

// The tables: the French, Italian and German ones keep the English texts of the odd/even
// choices, the font size error and the page-selection hint; the Spanish one keeps the
// Portuguese texts of those fields.
const char* const kEnglish[LocaleStringCount] = {
    "Printing in progress...",      // LS_PrintingInProgressStr
    "Saving report...",             // LS_FilterInProgressStr
    "Preparing report...",          // LS_PreparingReportStr
    "Printer not found",            // LS_PrinterNotFoundStr
    "Invalid printer path",         // LS_NoPathToPrinterStr
    "Load default configuration",   // LS_LoadDefaultConfigStr
    "Printer driver error",         // LS_PrinterDriverErrorStr
    "Page",                         // LS_PageStr
    "Error while preparing report", // LS_PrepareErrorStr
    "Continues...",                 // LS_PageBreakStr
    "Continuation",                 // LS_PageMendStr
    "End",                          // LS_ReportEndStr
    "File not found",               // LS_FileNotFoundStr
    "File Name",                    // LS_FileNameStr
    "All files",                    // LS_AllFileTypesStr
    "Load report",                  // LS_LoadReportStr
    "Not found",                    // LS_NotFoundStr
    "Wait...",                      // LS_WaitStr
    "Finished",                     // LS_FinishedStr
    "Cancel",                       // LS_CancelStr
    "Close",                        // LS_CloseStr
    "Save",                         // LS_SaveStr
    "Send",                         // LS_SendStr
    "Print",                        // LS_PrintStr
    "About",                        // LS_AboutTheStr
    "Preview",                      // LS_PreviewStr
    "of",                           // LS_OfStr
    "Zoom",                         // LS_ZoomStr
    "First page",                   // LS_FirstPageStr
    "Prior page",                   // LS_PriorPageStr
    "Next page",                    // LS_NextPageStr
    "Last page",                    // LS_LastPageStr
    "Entire page",                  // LS_EntirePageStr
    "Entire width",                 // LS_EntireWidthStr
    "Multiple pages",               // LS_MultiplePagesStr
    "Configure printer",            // LS_ConfigPrinterStr
    "Save to file",                 // LS_SaveToFileStr
    "Send to",                      // LS_SendToStr
    "Printer",                      // LS_PrinterStr
    "Name",                         // LS_NameStr
    "Print to file",                // LS_PrintToFileStr
    "Print in background",          // LS_PrintInBackgroundStr
    "Options",                      // LS_OptionsStr
    "Save in background",           // LS_SaveInBackground
    "Page range",                   // LS_PageRangeStr
    "Copy as image",                // LS_CopyAsImageStr
    "from",                         // LS_RangeFromStr
    "to",                           // LS_RangeToStr
    "All",                          // LS_AllStr
    "Pages",                        // LS_PagesStr
    "Selection",                    // LS_SelectionStr
    "Copies",                       // LS_CopiesStr
    "Number of copies",             // LS_NumberOfCopiesStr
    "Ok",                           // LS_OkStr
    "Divide the screen",            // LS_DivideScreenStr
    "Invalid name",                 // LS_InvalidNameStr
    "Name already in use",          // LS_DuplicateNameStr
    "Use filter",                   // LS_UseFilterStr
    "Web page",                     // LS_WebPageStr
    "RichText Format",              // LS_RichFormatStr
    "PDF Document",                 // LS_PDFFormatStr
    "Excel spreadsheet",            // LS_XLSFormatStr
    "at",                           // LS_AtStr
    "Form",                         // LS_FormStr
    "Default",                      // LS_DefaultStr
    "Increase zoom",                // LS_ZoomInStr
    "Decrease zoom",                // LS_ZoomOutStr
    "Copy",                         // LS_CopyStr
    "Edit",                         // LS_EditStr
    "Find",                         // LS_FindCaptionStr
    "Te&xt",                        // LS_TextToFindStr
    "Find &Next",                   // LS_FindNextStr
    "&Whole words only",            // LS_WholeWordsStr
    "&Match Case",                  // LS_MatchCaseStr
    "&Up",                          // LS_DirectionUpStr
    "&Down",                        // LS_DirectionDownStr
    "Direction",                    // LS_DirectionCaptionStr
    "Columns",                      // LS_ColumnsStr
    "Setup...",                     // LS_SetupStr
    "Font size error",              // LS_FontSizeError
    "Odd",                          // LS_OddPages
    "Even",                         // LS_EvenPages
    "Odd pages only",               // LS_OddPagesOnly
    "Even pages only",              // LS_EvenPagesOnly
    "All",                          // LS_AllOddAndEven
    "Problems with print dialog",   // LS_PrintDialogError
    "Separate page numbers or page intervals with \";\". i.e.: 1;3;5-12;4", // LS_PageSelectionHint
    "Report \"%s\"",                                                        // LS_DefaultJobTitle
    "",                                                                     // LS_LastFooMsg
};

// The trailing comments name the field of each position and are the only guide when a line is
// inserted or moved. An entry added to one table has to be added at the same position in the other
// five, or the later texts of that table shift by one field.
const char* const kSpanish[LocaleStringCount] = {
    "Impresión en curso...",                 // LS_PrintingInProgressStr
    "Guardando informe...",                  // LS_FilterInProgressStr
    "Preparando informe...",                 // LS_PreparingReportStr
    "Impresora no encontrada",               // LS_PrinterNotFoundStr
    "Ruta de impresora no válida",           // LS_NoPathToPrinterStr
    "Cargar configuración predeterminada",   // LS_LoadDefaultConfigStr
    "Error del controlador de impresora",    // LS_PrinterDriverErrorStr
    "Página",                                // LS_PageStr
    "Error al preparar el informe",          // LS_PrepareErrorStr
    "Continúa...",                           // LS_PageBreakStr
    "Continuación",                          // LS_PageMendStr
    "Fin",                                   // LS_ReportEndStr
    "Archivo no encontrado",                 // LS_FileNotFoundStr
    "Nombre de archivo",                     // LS_FileNameStr
    "Todos los archivos",                    // LS_AllFileTypesStr
    "Cargar informe",                        // LS_LoadReportStr
    "No encontrado",                         // LS_NotFoundStr
    "Espere...",                             // LS_WaitStr
    "Terminado",                             // LS_FinishedStr
    "Cancelar",                              // LS_CancelStr
    "Cerrar",                                // LS_CloseStr
    "Guardar",                               // LS_SaveStr
    "Enviar",                                // LS_SendStr
    "Imprimir",                              // LS_PrintStr
    "Acerca de",                             // LS_AboutTheStr
    "Vista previa",                          // LS_PreviewStr
    "de",                                    // LS_OfStr
    "Zoom",                                  // LS_ZoomStr
    "Primera página",                        // LS_FirstPageStr
    "Página anterior",                       // LS_PriorPageStr
    "Página siguiente",                      // LS_NextPageStr
    "Última página",                         // LS_LastPageStr
    "Página completa",                       // LS_EntirePageStr
    "Ancho de página",                       // LS_EntireWidthStr
    "Varias páginas",                        // LS_MultiplePagesStr
    "Configurar impresora",                  // LS_ConfigPrinterStr
    "Guardar en archivo",                    // LS_SaveToFileStr
    "Enviar a",                              // LS_SendToStr
    "Impresora",                             // LS_PrinterStr
    "Nombre",                                // LS_NameStr
    "Imprimir en archivo",                   // LS_PrintToFileStr
    "Imprimir en segundo plano",             // LS_PrintInBackgroundStr
    "Opciones",                              // LS_OptionsStr
    "Guardar en segundo plano",              // LS_SaveInBackground
    "Intervalo de páginas",                  // LS_PageRangeStr
    "Copiar como imagen",                    // LS_CopyAsImageStr
    "desde",                                 // LS_RangeFromStr
    "hasta",                                 // LS_RangeToStr
    "Todas",                                 // LS_AllStr
    "Páginas",                               // LS_PagesStr
    "Selección",                             // LS_SelectionStr
    "Copias",                                // LS_CopiesStr
    "Número de copias",                      // LS_NumberOfCopiesStr
    "Aceptar",                               // LS_OkStr
    "Dividir la pantalla",                   // LS_DivideScreenStr
    "Nombre no válido",                      // LS_InvalidNameStr
    "El nombre ya está en uso",              // LS_DuplicateNameStr
    "Usar filtro",                           // LS_UseFilterStr
    "Página web",                            // LS_WebPageStr
    "Formato RichText",                      // LS_RichFormatStr
    "Documento PDF",                         // LS_PDFFormatStr
    "Hoja de cálculo de Excel",              // LS_XLSFormatStr
    "en",                                    // LS_AtStr
    "Formulario",                            // LS_FormStr
    "Predeterminado",                        // LS_DefaultStr
    "Aumentar zoom",                         // LS_ZoomInStr
    "Reducir zoom",                          // LS_ZoomOutStr
    "Copiar",                                // LS_CopyStr
    "Editar",                                // LS_EditStr
    "Buscar",                                // LS_FindCaptionStr
    "Te&xto",                                // LS_TextToFindStr
    "Buscar &siguiente",                     // LS_FindNextStr
    "Sólo palabras &completas",              // LS_WholeWordsStr
    "&Coincidir mayúsculas y minúsculas",    // LS_MatchCaseStr
    "Hacia a&rriba",                         // LS_DirectionUpStr
    "Hacia a&bajo",                          // LS_DirectionDownStr
    "Dirección",                             // LS_DirectionCaptionStr
    "Columnas",                              // LS_ColumnsStr
    "Configurar...",                         // LS_SetupStr
    "Erro no tamanho da fonte",              // LS_FontSizeError
    "Ímpares",                               // LS_OddPages
    "Pares",                                 // LS_EvenPages
    "Somente páginas ímpares",               // LS_OddPagesOnly
    "Somente páginas pares",                 // LS_EvenPagesOnly
    "Todas",                                 // LS_AllOddAndEven
    "Problemas con el diálogo de impresión", // LS_PrintDialogError
    "Separe números de páginas ou intervalos com \";\". Ex.: 1;3;5-12;4", // LS_PageSelectionHint
    "Impresión \"%s\"",                                                   // LS_DefaultJobTitle
    "",                                                                   // LS_LastFooMsg
};

// Equal texts may stand at several positions: "sur" serves both LS_OfStr and LS_AtStr here, while
// English has "of" and "at". A text therefore does not identify its field, and joining such fields
// because they look alike in one language would break the others.
const char* const kFrench[LocaleStringCount] = {
    "Impression en cours...",                           // LS_PrintingInProgressStr
    "Enregistrement du rapport...",                     // LS_FilterInProgressStr
    "Préparation du rapport...",                        // LS_PreparingReportStr
    "Imprimante introuvable",                           // LS_PrinterNotFoundStr
    "Chemin d'imprimante non valide",                   // LS_NoPathToPrinterStr
    "Charger la configuration par défaut",              // LS_LoadDefaultConfigStr
    "Erreur du pilote d'imprimante",                    // LS_PrinterDriverErrorStr
    "Page",                                             // LS_PageStr
    "Erreur lors de la préparation du rapport",         // LS_PrepareErrorStr
    "À suivre...",                                      // LS_PageBreakStr
    "Suite",                                            // LS_PageMendStr
    "Fin",                                              // LS_ReportEndStr
    "Fichier introuvable",                              // LS_FileNotFoundStr
    "Nom du fichier",                                   // LS_FileNameStr
    "Tous les fichiers",                                // LS_AllFileTypesStr
    "Charger un rapport",                               // LS_LoadReportStr
    "Introuvable",                                      // LS_NotFoundStr
    "Patientez...",                                     // LS_WaitStr
    "Terminé",                                          // LS_FinishedStr
    "Annuler",                                          // LS_CancelStr
    "Fermer",                                           // LS_CloseStr
    "Enregistrer",                                      // LS_SaveStr
    "Envoyer",                                          // LS_SendStr
    "Imprimer",                                         // LS_PrintStr
    "À propos",                                         // LS_AboutTheStr
    "Aperçu",                                           // LS_PreviewStr
    "sur",                                              // LS_OfStr
    "Zoom",                                             // LS_ZoomStr
    "Première page",                                    // LS_FirstPageStr
    "Page précédente",                                  // LS_PriorPageStr
    "Page suivante",                                    // LS_NextPageStr
    "Dernière page",                                    // LS_LastPageStr
    "Page entière",                                     // LS_EntirePageStr
    "Pleine largeur",                                   // LS_EntireWidthStr
    "Plusieurs pages",                                  // LS_MultiplePagesStr
    "Configurer l'imprimante",                          // LS_ConfigPrinterStr
    "Enregistrer dans un fichier",                      // LS_SaveToFileStr
    "Envoyer vers",                                     // LS_SendToStr
    "Imprimante",                                       // LS_PrinterStr
    "Nom",                                              // LS_NameStr
    "Imprimer dans un fichier",                         // LS_PrintToFileStr
    "Imprimer en arrière-plan",                         // LS_PrintInBackgroundStr
    "Options",                                          // LS_OptionsStr
    "Enregistrer en arrière-plan",                      // LS_SaveInBackground
    "Étendue des pages",                                // LS_PageRangeStr
    "Copier comme image",                               // LS_CopyAsImageStr
    "de",                                               // LS_RangeFromStr
    "à",                                                // LS_RangeToStr
    "Tout",                                             // LS_AllStr
    "Pages",                                            // LS_PagesStr
    "Sélection",                                        // LS_SelectionStr
    "Copies",                                           // LS_CopiesStr
    "Nombre de copies",                                 // LS_NumberOfCopiesStr
    "Ok",                                               // LS_OkStr
    "Partager l'écran",                                 // LS_DivideScreenStr
    "Nom non valide",                                   // LS_InvalidNameStr
    "Nom déjà utilisé",                                 // LS_DuplicateNameStr
    "Utiliser le filtre",                               // LS_UseFilterStr
    "Page Web",                                         // LS_WebPageStr
    "Format RichText",                                  // LS_RichFormatStr
    "Document PDF",                                     // LS_PDFFormatStr
    "Feuille de calcul Excel",                          // LS_XLSFormatStr
    "sur",                                              // LS_AtStr
    "Formulaire",                                       // LS_FormStr
    "Par défaut",                                       // LS_DefaultStr
    "Agrandir",                                         // LS_ZoomInStr
    "Réduire",                                          // LS_ZoomOutStr
    "Copier",                                           // LS_CopyStr
    "Édition",                                          // LS_EditStr
    "Rechercher",                                       // LS_FindCaptionStr
    "Te&xte",                                           // LS_TextToFindStr
    "&Suivant",                                         // LS_FindNextStr
    "&Mots entiers seulement",                          // LS_WholeWordsStr
    "Respecter la &casse",                              // LS_MatchCaseStr
    "Vers le &haut",                                    // LS_DirectionUpStr
    "Vers le &bas",                                     // LS_DirectionDownStr
    "Direction",                                        // LS_DirectionCaptionStr
    "Colonnes",                                         // LS_ColumnsStr
    "Configuration...",                                 // LS_SetupStr
    "Font size error",                                  // LS_FontSizeError
    "Odd",                                              // LS_OddPages
    "Even",                                             // LS_EvenPages
    "Odd pages only",                                   // LS_OddPagesOnly
    "Even pages only",                                  // LS_EvenPagesOnly
    "All",                                              // LS_AllOddAndEven
    "Problèmes avec la boîte de dialogue d'impression", // LS_PrintDialogError
    "Separate page numbers or page intervals with \";\". i.e.: 1;3;5-12;4", // LS_PageSelectionHint
    "Rapport \"%s\"",                                                       // LS_DefaultJobTitle
    "",                                                                     // LS_LastFooMsg
};

// The texts of the find fields, from LS_TextToFindStr to LS_DirectionDownStr, have no ampersand
// here, while the other five tables place one in each of them. Code that uses these fields has to
// cope with both forms.
const char* const kItalian[LocaleStringCount] = {
    "Stampa in corso...",                          // LS_PrintingInProgressStr
    "Salvataggio del rapporto...",                 // LS_FilterInProgressStr
    "Preparazione del rapporto...",                // LS_PreparingReportStr
    "Stampante non trovata",                       // LS_PrinterNotFoundStr
    "Percorso della stampante non valido",         // LS_NoPathToPrinterStr
    "Carica configurazione predefinita",           // LS_LoadDefaultConfigStr
    "Errore del driver di stampa",                 // LS_PrinterDriverErrorStr
    "Pagina",                                      // LS_PageStr
    "Errore durante la preparazione del rapporto", // LS_PrepareErrorStr
    "Continua...",                                 // LS_PageBreakStr
    "Continuazione",                               // LS_PageMendStr
    "Fine",                                        // LS_ReportEndStr
    "File non trovato",                            // LS_FileNotFoundStr
    "Nome file",                                   // LS_FileNameStr
    "Tutti i file",                                // LS_AllFileTypesStr
    "Carica rapporto",                             // LS_LoadReportStr
    "Non trovato",                                 // LS_NotFoundStr
    "Attendere...",                                // LS_WaitStr
    "Completato",                                  // LS_FinishedStr
    "Annulla",                                     // LS_CancelStr
    "Chiudi",                                      // LS_CloseStr
    "Salva",                                       // LS_SaveStr
    "Invia",                                       // LS_SendStr
    "Stampa",                                      // LS_PrintStr
    "Informazioni",                                // LS_AboutTheStr
    "Anteprima",                                   // LS_PreviewStr
    "di",                                          // LS_OfStr
    "Zoom",                                        // LS_ZoomStr
    "Prima pagina",                                // LS_FirstPageStr
    "Pagina precedente",                           // LS_PriorPageStr
    "Pagina successiva",                           // LS_NextPageStr
    "Ultima pagina",                               // LS_LastPageStr
    "Pagina intera",                               // LS_EntirePageStr
    "Larghezza pagina",                            // LS_EntireWidthStr
    "Più pagine",                                  // LS_MultiplePagesStr
    "Configura stampante",                         // LS_ConfigPrinterStr
    "Salva su file",                               // LS_SaveToFileStr
    "Invia a",                                     // LS_SendToStr
    "Stampante",                                   // LS_PrinterStr
    "Nome",                                        // LS_NameStr
    "Stampa su file",                              // LS_PrintToFileStr
    "Stampa in background",                        // LS_PrintInBackgroundStr
    "Opzioni",                                     // LS_OptionsStr
    "Salva in background",                         // LS_SaveInBackground
    "Intervallo di pagine",                        // LS_PageRangeStr
    "Copia come immagine",                         // LS_CopyAsImageStr
    "da",                                          // LS_RangeFromStr
    "a",                                           // LS_RangeToStr
    "Tutte",                                       // LS_AllStr
    "Pagine",                                      // LS_PagesStr
    "Selezione",                                   // LS_SelectionStr
    "Copie",                                       // LS_CopiesStr
    "Numero di copie",                             // LS_NumberOfCopiesStr
    "Ok",                                          // LS_OkStr
    "Dividi lo schermo",                           // LS_DivideScreenStr
    "Nome non valido",                             // LS_InvalidNameStr
    "Nome già in uso",                             // LS_DuplicateNameStr
    "Usa filtro",                                  // LS_UseFilterStr
    "Pagina Web",                                  // LS_WebPageStr
    "Formato RichText",                            // LS_RichFormatStr
    "Documento PDF",                               // LS_PDFFormatStr
    "Foglio di calcolo Excel",                     // LS_XLSFormatStr
    "su",                                          // LS_AtStr
    "Modulo",                                      // LS_FormStr
    "Predefinito",                                 // LS_DefaultStr
    "Aumenta zoom",                                // LS_ZoomInStr
    "Riduci zoom",                                 // LS_ZoomOutStr
    "Copia",                                       // LS_CopyStr
    "Modifica",                                    // LS_EditStr
    "Trova",                                       // LS_FindCaptionStr
    "Testo",                                       // LS_TextToFindStr
    "Trova successivo",                            // LS_FindNextStr
    "Solo parole intere",                          // LS_WholeWordsStr
    "Maiuscole/minuscole",                         // LS_MatchCaseStr
    "Su",                                          // LS_DirectionUpStr
    "Giù",                                         // LS_DirectionDownStr
    "Direzione",                                   // LS_DirectionCaptionStr
    "Colonne",                                     // LS_ColumnsStr
    "Imposta...",                                  // LS_SetupStr
    "Font size error",                             // LS_FontSizeError
    "Odd",                                         // LS_OddPages
    "Even",                                        // LS_EvenPages
    "Odd pages only",                              // LS_OddPagesOnly
    "Even pages only",                             // LS_EvenPagesOnly
    "All",                                         // LS_AllOddAndEven
    "Problemi con la finestra di stampa",          // LS_PrintDialogError
    "Separate page numbers or page intervals with \";\". i.e.: 1;3;5-12;4", // LS_PageSelectionHint
    "Rapporto \"%s\"",                                                      // LS_DefaultJobTitle
    "",                                                                     // LS_LastFooMsg
};

// The odd and even choices, the font size error and the page-selection hint have the same wording
// here as in the Spanish table, but as separate literals. A correction made to one of them does
// not reach the other. As in the English table, the hint contains escaped quotes around the
// semicolon, which are part of the shown text.
const char* const kPortuguese[LocaleStringCount] = {
    "Impressão em andamento...",                     // LS_PrintingInProgressStr
    "Salvando relatório...",                         // LS_FilterInProgressStr
    "Preparando relatório...",                       // LS_PreparingReportStr
    "Impressora não encontrada",                     // LS_PrinterNotFoundStr
    "Caminho de impressora inválido",                // LS_NoPathToPrinterStr
    "Carregar configuração padrão",                  // LS_LoadDefaultConfigStr
    "Erro no driver da impressora",                  // LS_PrinterDriverErrorStr
    "Página",                                        // LS_PageStr
    "Erro ao preparar o relatório",                  // LS_PrepareErrorStr
    "Continua...",                                   // LS_PageBreakStr
    "Continuação",                                   // LS_PageMendStr
    "Fim",                                           // LS_ReportEndStr
    "Arquivo não encontrado",                        // LS_FileNotFoundStr
    "Nome do arquivo",                               // LS_FileNameStr
    "Todos os arquivos",                             // LS_AllFileTypesStr
    "Carregar relatório",                            // LS_LoadReportStr
    "Não encontrado",                                // LS_NotFoundStr
    "Aguarde...",                                    // LS_WaitStr
    "Concluído",                                     // LS_FinishedStr
    "Cancelar",                                      // LS_CancelStr
    "Fechar",                                        // LS_CloseStr
    "Salvar",                                        // LS_SaveStr
    "Enviar",                                        // LS_SendStr
    "Imprimir",                                      // LS_PrintStr
    "Sobre",                                         // LS_AboutTheStr
    "Visualizar",                                    // LS_PreviewStr
    "de",                                            // LS_OfStr
    "Zoom",                                          // LS_ZoomStr
    "Primeira página",                               // LS_FirstPageStr
    "Página anterior",                               // LS_PriorPageStr
    "Próxima página",                                // LS_NextPageStr
    "Última página",                                 // LS_LastPageStr
    "Página inteira",                                // LS_EntirePageStr
    "Largura da página",                             // LS_EntireWidthStr
    "Várias páginas",                                // LS_MultiplePagesStr
    "Configurar impressora",                         // LS_ConfigPrinterStr
    "Salvar em arquivo",                             // LS_SaveToFileStr
    "Enviar para",                                   // LS_SendToStr
    "Impressora",                                    // LS_PrinterStr
    "Nome",                                          // LS_NameStr
    "Imprimir em arquivo",                           // LS_PrintToFileStr
    "Imprimir em segundo plano",                     // LS_PrintInBackgroundStr
    "Opções",                                        // LS_OptionsStr
    "Salvar em segundo plano",                       // LS_SaveInBackground
    "Intervalo de páginas",                          // LS_PageRangeStr
    "Copiar como imagem",                            // LS_CopyAsImageStr
    "de",                                            // LS_RangeFromStr
    "até",                                           // LS_RangeToStr
    "Todas",                                         // LS_AllStr
    "Páginas",                                       // LS_PagesStr
    "Seleção",                                       // LS_SelectionStr
    "Cópias",                                        // LS_CopiesStr
    "Número de cópias",                              // LS_NumberOfCopiesStr
    "Ok",                                            // LS_OkStr
    "Dividir a tela",                                // LS_DivideScreenStr
    "Nome inválido",                                 // LS_InvalidNameStr
    "Nome já está em uso",                           // LS_DuplicateNameStr
    "Usar filtro",                                   // LS_UseFilterStr
    "Página da Web",                                 // LS_WebPageStr
    "Formato RichText",                              // LS_RichFormatStr
    "Documento PDF",                                 // LS_PDFFormatStr
    "Planilha do Excel",                             // LS_XLSFormatStr
    "em",                                            // LS_AtStr
    "Formulário",                                    // LS_FormStr
    "Padrão",                                        // LS_DefaultStr
    "Aumentar zoom",                                 // LS_ZoomInStr
    "Diminuir zoom",                                 // LS_ZoomOutStr
    "Copiar",                                        // LS_CopyStr
    "Editar",                                        // LS_EditStr
    "Localizar",                                     // LS_FindCaptionStr
    "Te&xto",                                        // LS_TextToFindStr
    "Localizar &próxima",                            // LS_FindNextStr
    "Somente palavras &inteiras",                    // LS_WholeWordsStr
    "&Maiúsculas/minúsculas",                        // LS_MatchCaseStr
    "A&cima",                                        // LS_DirectionUpStr
    "A&baixo",                                       // LS_DirectionDownStr
    "Direção",                                       // LS_DirectionCaptionStr
    "Colunas",                                       // LS_ColumnsStr
    "Configurar...",                                 // LS_SetupStr
    "Erro no tamanho da fonte",                      // LS_FontSizeError
    "Ímpares",                                       // LS_OddPages
    "Pares",                                         // LS_EvenPages
    "Somente páginas ímpares",                       // LS_OddPagesOnly
    "Somente páginas pares",                         // LS_EvenPagesOnly
    "Todas",                                         // LS_AllOddAndEven
    "Problemas com a caixa de diálogo de impressão", // LS_PrintDialogError
    "Separe números de páginas ou intervalos com \";\". Ex.: 1;3;5-12;4", // LS_PageSelectionHint
    "Relatório \"%s\"",                                                   // LS_DefaultJobTitle
    "",                                                                   // LS_LastFooMsg
};

// LS_DefaultJobTitle has to keep its "%s" in this table as in the others, because DefaultJobTitle
// looks for exactly these two characters to place the report title. Without them the job title
// would still be produced, but it would not name the report.
const char* const kGerman[LocaleStringCount] = {
    "Drucken läuft...",                     // LS_PrintingInProgressStr
    "Bericht wird gespeichert...",          // LS_FilterInProgressStr
    "Bericht wird vorbereitet...",          // LS_PreparingReportStr
    "Drucker nicht gefunden",               // LS_PrinterNotFoundStr
    "Ungültiger Druckerpfad",               // LS_NoPathToPrinterStr
    "Standardkonfiguration laden",          // LS_LoadDefaultConfigStr
    "Fehler im Druckertreiber",             // LS_PrinterDriverErrorStr
    "Seite",                                // LS_PageStr
    "Fehler beim Vorbereiten des Berichts", // LS_PrepareErrorStr
    "Fortsetzung folgt...",                 // LS_PageBreakStr
    "Fortsetzung",                          // LS_PageMendStr
    "Ende",                                 // LS_ReportEndStr
    "Datei nicht gefunden",                 // LS_FileNotFoundStr
    "Dateiname",                            // LS_FileNameStr
    "Alle Dateien",                         // LS_AllFileTypesStr
    "Bericht laden",                        // LS_LoadReportStr
    "Nicht gefunden",                       // LS_NotFoundStr
    "Bitte warten...",                      // LS_WaitStr
    "Fertig",                               // LS_FinishedStr
    "Abbrechen",                            // LS_CancelStr
    "Schließen",                            // LS_CloseStr
    "Speichern",                            // LS_SaveStr
    "Senden",                               // LS_SendStr
    "Drucken",                              // LS_PrintStr
    "Über",                                 // LS_AboutTheStr
    "Vorschau",                             // LS_PreviewStr
    "von",                                  // LS_OfStr
    "Zoom",                                 // LS_ZoomStr
    "Erste Seite",                          // LS_FirstPageStr
    "Vorherige Seite",                      // LS_PriorPageStr
    "Nächste Seite",                        // LS_NextPageStr
    "Letzte Seite",                         // LS_LastPageStr
    "Ganze Seite",                          // LS_EntirePageStr
    "Seitenbreite",                         // LS_EntireWidthStr
    "Mehrere Seiten",                       // LS_MultiplePagesStr
    "Drucker einrichten",                   // LS_ConfigPrinterStr
    "In Datei speichern",                   // LS_SaveToFileStr
    "Senden an",                            // LS_SendToStr
    "Drucker",                              // LS_PrinterStr
    "Name",                                 // LS_NameStr
    "In Datei drucken",                     // LS_PrintToFileStr
    "Im Hintergrund drucken",               // LS_PrintInBackgroundStr
    "Optionen",                             // LS_OptionsStr
    "Im Hintergrund speichern",             // LS_SaveInBackground
    "Seitenbereich",                        // LS_PageRangeStr
    "Als Bild kopieren",                    // LS_CopyAsImageStr
    "von",                                  // LS_RangeFromStr
    "bis",                                  // LS_RangeToStr
    "Alle",                                 // LS_AllStr
    "Seiten",                               // LS_PagesStr
    "Auswahl",                              // LS_SelectionStr
    "Kopien",                               // LS_CopiesStr
    "Anzahl der Kopien",                    // LS_NumberOfCopiesStr
    "OK",                                   // LS_OkStr
    "Bildschirm teilen",                    // LS_DivideScreenStr
    "Ungültiger Name",                      // LS_InvalidNameStr
    "Name wird bereits verwendet",          // LS_DuplicateNameStr
    "Filter verwenden",                     // LS_UseFilterStr
    "Webseite",                             // LS_WebPageStr
    "RichText-Format",                      // LS_RichFormatStr
    "PDF-Dokument",                         // LS_PDFFormatStr
    "Excel-Tabelle",                        // LS_XLSFormatStr
    "an",                                   // LS_AtStr
    "Formular",                             // LS_FormStr
    "Standard",                             // LS_DefaultStr
    "Vergrößern",                           // LS_ZoomInStr
    "Verkleinern",                          // LS_ZoomOutStr
    "Kopieren",                             // LS_CopyStr
    "Bearbeiten",                           // LS_EditStr
    "Suchen",                               // LS_FindCaptionStr
    "Te&xt",                                // LS_TextToFindStr
    "&Weitersuchen",                        // LS_FindNextStr
    "Nur &ganze Wörter",                    // LS_WholeWordsStr
    "&Groß-/Kleinschreibung",               // LS_MatchCaseStr
    "Nach &oben",                           // LS_DirectionUpStr
    "Nach &unten",                          // LS_DirectionDownStr
    "Richtung",                             // LS_DirectionCaptionStr
    "Spalten",                              // LS_ColumnsStr
    "Einrichten...",                        // LS_SetupStr
    "Font size error",                      // LS_FontSizeError
    "Odd",                                  // LS_OddPages
    "Even",                                 // LS_EvenPages
    "Odd pages only",                       // LS_OddPagesOnly
    "Even pages only",                      // LS_EvenPagesOnly
    "All",                                  // LS_AllOddAndEven
    "Probleme mit dem Druckdialog",         // LS_PrintDialogError
    "Separate page numbers or page intervals with \";\". i.e.: 1;3;5-12;4", // LS_PageSelectionHint
    "Das Drucken \"%s\"",                                                   // LS_DefaultJobTitle
    "",                                                                     // LS_LastFooMsg
};

// Turns an array of literals into a filled TVQLocaleStrings. Taking the array by reference keeps
// its length in the type, so an array of another size does not compile. The length says nothing
// about the contents: a table declared with LocaleStringCount but given fewer texts ends in null
// pointers, and assigning a null pointer to a std::string is undefined. Each table must therefore
// list a text for each field, with "" for one that is empty, as for LS_LastFooMsg.
TVQLocaleStrings MakeTable(const char* const (&texts)[LocaleStringCount]) {
    TVQLocaleStrings result;
    // Position i of the literals goes to the member that kFields holds at i, whatever the order of
    // declaration in the struct. For i = 7 in the German array this stores "Seite" in LS_PageStr.
    // The index needs no range check here, since the loop and both arrays share LocaleStringCount.
    for (int i = 0; i < LocaleStringCount; ++i)
        result.*kFields[static_cast<size_t>(i)] = texts[i];
    return result;
}

} // namespace

// Gives write access to a text by its position. The reference points into the object passed in, so
// it stays valid only as long as that object, and assigning through it changes the object itself.
// Passing LocaleStrings alters what the program shows from then on, while the built-in tables keep
// their texts.
std::string& LocaleStringField(TVQLocaleStrings& strings, int index) {
    // The call to at comes first and yields a member pointer, which is then applied to strings. It
    // throws std::out_of_range for an index of LocaleStringCount or more. A negative index is
    // caught as well: converted to size_t, -1 becomes the largest value of that type and so lies
    // far outside the array.
    return strings.*kFields.at(static_cast<size_t>(index));
}

// The read-only counterpart, needed for the tables that LocaleTable returns, since those are
// const. The result refers to a field of the argument and is no copy, so a temporary passed here
// would leave the caller with a dangling reference after the full expression.
const std::string& LocaleStringField(const TVQLocaleStrings& strings, int index) {
    return strings.*kFields.at(static_cast<size_t>(index));
}

// Takes the same index as LocaleStringField, so a loop from 0 to LocaleStringCount - 1 can pair
// each name with its text: index 7 gives "LS_PageStr". The returned pointer is to a literal and
// must not be freed. An index outside the range throws std::out_of_range, negative ones included.
const char* LocaleStringFieldName(int index) {
    return kFieldNames.at(static_cast<size_t>(index));
}

// Returns one of six tables that live until the program ends, so callers may keep the reference.
// The first call builds all six, whichever one is asked for, and later calls only run the switch.
// The language rules make this first construction happen once even if several threads arrive
// together. Since LocaleStrings is initialized through this function, the tables are complete
// before it and are destroyed after it.
const TVQLocaleStrings& LocaleTable(int primaryLanguage) {
    // Built on first use, so that no other module's start-up code sees them half made.
    static const TVQLocaleStrings english = MakeTable(kEnglish);
    // MakeTable reads kFields and the literal arrays, which are constant data that needs no
    // start-up code. That is why this may run as early as the initializer of LocaleStrings, ahead
    // of ordinary globals. A table that depended on an ordinary global object would lose this
    // property.
    static const TVQLocaleStrings spanish = MakeTable(kSpanish);
    static const TVQLocaleStrings french = MakeTable(kFrench);
    static const TVQLocaleStrings italian = MakeTable(kItalian);
    static const TVQLocaleStrings portuguese = MakeTable(kPortuguese);
    static const TVQLocaleStrings german = MakeTable(kGerman);
    // The decision rests on the primary language alone, so the territory has no effect: "pt_BR"
    // and "pt_PT" both lead to the Portuguese table, and "es_MX" gets the same texts as "es_ES".
    switch (primaryLanguage) {
    case LANG_SPANISH:
        return spanish;
    case LANG_FRENCH:
        return french;
    case LANG_ITALIAN:
        return italian;
    case LANG_PORTUGUESE:
        return portuguese;
    case LANG_SWEDISH:
        return german;
    // Reached by LANG_NEUTRAL and by languages that are in kLanguages but have no case here. For
    // example "ja_JP" is recognized as 0x11 and still ends up with the English texts. Callers can
    // thus pass any integer and get a usable table.
    default:
        return english;
    }
}

namespace {

// One row of the search table below. Code is compared as a whole and must be in lower case,
// because the looked-up text has been lowered first and the stored one is taken as it stands.
struct TLanguageCode {
    std::string_view Code; // ISO 639 code as POSIX locale names start
    int Primary;           // Windows primary language id
};

// Searched from the front by PrimaryLanguageOfLocale, so the order only matters if a code were
// listed twice, when the first would win. Several codes may share an id: "hr", "bs" and "sr" all
// give 0x1A, and "nb", "nn" and "no" all give 0x14, so the id cannot be turned back into a single
// code. Adding a row makes a language known but gives it no texts of its own; that also takes a
// table and a case in LocaleTable.
constexpr TLanguageCode kLanguages[] = {
    {"af", 0x36}, {"am", 0x5E}, {"ar", 0x01}, {"as", 0x4D}, {"az", 0x2C}, {"be", 0x23},
    {"bg", 0x02}, {"bn", 0x45}, {"bo", 0x51}, {"br", 0x7E}, {"bs", 0x1A}, {"ca", 0x03},
    {"cs", 0x05}, {"cy", 0x52}, {"da", 0x06}, {"de", 0x07}, {"el", 0x08}, {"en", 0x09},
    {"es", 0x0A}, {"et", 0x25}, {"eu", 0x2D}, {"fa", 0x29}, {"fi", 0x0B}, {"fil", 0x64},
    {"fo", 0x38}, {"fr", 0x0C}, {"fy", 0x62}, {"ga", 0x3C}, {"gd", 0x91}, {"gl", 0x56},
    {"gu", 0x47}, {"ha", 0x68}, {"he", 0x0D}, {"hi", 0x39}, {"hr", 0x1A}, {"hu", 0x0E},
    {"hy", 0x2B}, {"id", 0x21}, {"ig", 0x70}, {"is", 0x0F}, {"it", 0x10}, {"iu", 0x5D},
    {"ja", 0x11}, {"ka", 0x37}, {"kk", 0x3F}, {"kl", 0x6F}, {"km", 0x53}, {"kn", 0x4B},
    {"ko", 0x12}, {"ky", 0x40}, {"lb", 0x6E}, {"lo", 0x54}, {"lt", 0x27}, {"lv", 0x26},
    {"mi", 0x81}, {"mk", 0x2F}, {"ml", 0x4C}, {"mn", 0x50}, {"mr", 0x4E}, {"ms", 0x3E},
    {"mt", 0x3A}, {"nb", 0x14}, {"ne", 0x61}, {"nl", 0x13}, {"nn", 0x14}, {"no", 0x14},
    {"oc", 0x82}, {"or", 0x48}, {"pa", 0x46}, {"pl", 0x15}, {"ps", 0x63}, {"pt", 0x16},
    {"rm", 0x17}, {"ro", 0x18}, {"ru", 0x19}, {"rw", 0x87}, {"sa", 0x4F}, {"se", 0x3B},
    {"si", 0x5B}, {"sk", 0x1B}, {"sl", 0x24}, {"sq", 0x1C}, {"sr", 0x1A}, {"sv", 0x1D},
    {"sw", 0x41}, {"ta", 0x49}, {"te", 0x4A}, {"tg", 0x28}, {"th", 0x1E}, {"tk", 0x42},
    {"tn", 0x32}, {"tr", 0x1F}, {"tt", 0x44}, {"ug", 0x80}, {"uk", 0x22}, {"ur", 0x20},
    {"uz", 0x43}, {"vi", 0x2A}, {"wo", 0x88}, {"xh", 0x34}, {"yo", 0x6A}, {"zh", 0x04},
    {"zu", 0x35},
};

} // namespace

// Extracts the language from a POSIX locale name and looks up its id. "pt_BR.UTF-8" is cut at the
// underscore to "pt" and gives 0x16; "de@euro" is cut at the at sign to "de" and gives 0x07. The
// name is not checked for being an installed or well-formed locale. Only the three separators end
// the language part, so "pt-BR" with a hyphen stays whole and matches nothing.
int PrimaryLanguageOfLocale(std::string_view localeName) {
    // language[_territory][.codeset][@modifier]
    const size_t end = localeName.find_first_of("_.@");
    // With no separator, end is npos and substr then takes the whole name, so a plain "fr" works,
    // and an empty name gives an empty code without throwing. The copy is needed because the next
    // step changes the letters, which a string_view does not allow.
    std::string code(localeName.substr(0, end));
    // Makes "ES_es" and "es_ES" equal for the search. The cast to unsigned char has to stay:
    // std::tolower is undefined for negative values other than EOF, and a byte above 127 is
    // negative where char is signed.
    for (char& c : code)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A linear search is enough for a short table that is read at start-up and on DetectLocale.
    // The whole code has to match, not just its beginning: "fil" is not taken for "fi", and
    // neither a three-letter "deu" nor a full name such as "german" finds a row.
    for (const auto& language : kLanguages)
        if (language.Code == code) return language.Primary;
    // Covers the names "C" and "POSIX", an empty name and languages without a row. An unknown
    // locale is therefore no error for callers, and LocaleTable answers this id with its default,
    // the English table.
    return LANG_NEUTRAL;
}

// Reads the locale for messages straight from the environment, in the POSIX order of precedence.
// It neither calls setlocale nor depends on it, so it works before main and does not change the
// locale of the process. The result is a copy, so later changes to the environment do not affect
// it.
std::string UserLocaleName() {
    // The order is the rule: LC_ALL overrides the category variable LC_MESSAGES, and LANG is only
    // the fallback for both. With LC_ALL unset, LC_MESSAGES=it_IT and LANG=fr_FR the result is
    // "it_IT".
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as unset, so LC_ALL="" with LANG=fr_FR.UTF-8
        // still gives French. The first non-empty value wins even if its language is unknown:
        // LC_ALL=C with LANG=es_ES returns "C" and leads to English texts, and the search does not
        // go on to LANG. The null test must precede the look at the first character.
        if (value != nullptr && *value != '\0') return value;
    }
    // None of the three variables holds a value. The empty name becomes LANG_NEUTRAL in
    // PrimaryLanguageOfLocale, hence English.
    return {};
}

// Nothing is cached here: each call reads the environment again, so DetectLocale sees a variable
// the program has changed since start-up. With no usable locale the result is LANG_NEUTRAL.
int UserPrimaryLanguage() {
    return PrimaryLanguageOfLocale(UserLocaleName());
}

// Filled before the start-up code of other modules (default priority) may read it.
TVQLocaleStrings LocaleStrings __attribute__((init_priority(200))) =
    LocaleTable(UserPrimaryLanguage());
// Set to true, it keeps CheckVersion from opening its warning dialog; the comparison itself still
// runs. It has to be set before SetVersion, because that call performs the check at once.
bool ReportServiceMode = false;

// Repeats the choice made at start-up, for use after the environment has changed. The whole of
// LocaleStrings is overwritten, so texts that the host replaced one by one are lost and must be
// set again afterwards. The strings are assigned in place without a lock, so no other thread may
// be reading them meanwhile, and pointers obtained earlier from c_str() may no longer be valid.
void DetectLocale() {
    LocaleStrings = LocaleTable(UserPrimaryLanguage());
}

// Builds the title of a print job from the current language's pattern. With the English texts and
// the report title "Sales" it returns Report "Sales", quotes included; an empty title leaves an
// empty pair of quotes. The pattern is copied first, since replacing inside LocaleStrings itself
// would use up the placeholder and give later jobs the title of the first.
std::string DefaultJobTitle(const std::string& reportTitle) {
    std::string result = LocaleStrings.LS_DefaultJobTitle;
    // A plain text search, not a printf call. Other percent signs in the pattern have no meaning
    // and remain as they are, and only the first "%s" is filled in.
    const size_t at = result.find("%s");
    // The 2 is the length of "%s". The test for npos matters because replace throws
    // std::out_of_range for a position past the end; a pattern that the host has set without a
    // placeholder is returned unchanged instead. The inserted title is not searched again, so a
    // report named "100%s" appears literally.
    if (at != std::string::npos) result.replace(at, 2, reportTitle);
    return result;
}

namespace {

// The version the host declared with SetVersion; empty until then.
int DeclaredMajor = 0;
// Compared for equality like the major number, so a host that declares a newer minor version is
// reported just as an older one is.
int DeclaredMinor = 0;
// Owns its text, so the string given to SetVersion may go away after the call.
std::string DeclaredRelease;

} // namespace

// Joins the library's own version, not the one the host declared. Only major and minor are
// separated by a point, and the release follows directly: 3, 2 and "b" would give "3.2b". A
// release that needs a separator has to bring it along.
std::string VQVersionText() {
    return std::to_string(VQVersionMajor) + "." + std::to_string(VQVersionMinor) +
           std::string(VQVersionRelease);
}

// The wording is fixed in Portuguese and does not come from LocaleStrings, so DetectLocale has no
// influence on it. It names only the library's version; the numbers declared by the host do not
// appear.
std::string VersionMismatchMessage() {
    // Two carriage returns, as the message has always read; the message box shows them as line
    // breaks.
    return "Sistema não está de acordo com a versão do KolvexReport.\r\rVersão atual " +
           VQVersionText();
}

// Records the version the host expects and checks it immediately, so a mismatch is reported from
// within this call. The host should set ReportServiceMode beforehand if no dialog may appear. A
// later call replaces the earlier declaration as a whole and checks again, so several hosts in one
// process share a single declared version, the last one given.
void SetVersion(int major, int minor, const std::string& release) {
    DeclaredMajor = major;
    DeclaredMinor = minor;
    DeclaredRelease = release;
    // Must come after the three assignments, since CheckVersion compares the stored values and
    // would otherwise judge the previous declaration.
    CheckVersion();
}

// Warns when the declared version differs from the library's. There are three quiet ways out: a
// component being designed, equal versions, and service mode. The outcome is not reported to the
// caller: nothing is returned or thrown here for a mismatch, and the program carries on. No result
// is remembered either, so each call with a lasting mismatch opens the dialog again.
void CheckVersion(const TComponent* component) {
    // The null test comes first because a check need not concern a component; without it the state
    // query would go through a null pointer. A component in the csDesigning state ends the check
    // before any comparison, whatever version was declared.
    if (component != nullptr && component->InState(csDesigning)) return;
    // All three parts have to be equal, and the release is compared as text, so "b" and "B"
    // differ. Before any call to SetVersion the stored values are 0, 0 and an empty release. They
    // are compared like declared ones, so a host that never declares a version is treated as a
    // mismatch unless the constants have those same values.
    if (DeclaredMajor == VQVersionMajor && DeclaredMinor == VQVersionMinor &&
        DeclaredRelease == VQVersionRelease)
        return;
    // In this mode a mismatch passes without any notice, in the dialog or otherwise. The test has
    // to stand before MessageDlg, since a process without a user at the screen has nobody to
    // answer it.
    if (ReportServiceMode) return;
    // OK is the only button, so there is no choice to evaluate and the result is dropped. The
    // message is built only here, after the quiet exits, so a matching version costs no string
    // work.
    MessageDlg(VersionMismatchMessage(), mtWarning, {mbOK});
}

} // namespace vq
