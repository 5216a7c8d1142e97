<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="es">
<context>
    <name>app</name>
    <message>
        <source>Telvarin© Graphic Viewer no está instalado en esta PC. ¿Quiere Instalarlo?</source>
        <translation>Telvarin© Graphic Viewer is not installed on this computer. Do you want to install it?</translation>
    </message>
    <message>
        <source>Está ejecutando una versión de Telvarin© Graphic Viewer mas moderna que la instalada en su PC.<byte value="xd"/>
¿Quiere Actualizar la versión de su PC?</source>
        <translation>You are running a newer version of Telvarin© Graphic Viewer than the one installed on your computer.<byte value="xd"/>
Do you want to update the installed version?</translation>
    </message>
    <message>
        <source>Telvarin© Graphic Viewer ha sido instalado exitosamente</source>
        <translation>Telvarin© Graphic Viewer has been installed successfully</translation>
    </message>
    <message>
        <source>Error: No se pudo Instalar Telvarin© Graphic Viewer en <byte value="xd"/>
</source>
        <translation>Error: Telvarin© Graphic Viewer could not be installed in <byte value="xd"/>
</translation>
    </message>
    <message>
        <source>Ocurrió un error al intentar Registrar Telvarin.<byte value="xd"/>
Pruebe ejecutar Telvarin como Administrador y vuelva a probar.</source>
        <translation>An error occurred while registering Telvarin.<byte value="xd"/>
Check that your applications and configuration folders can be written, and try again.</translation>
    </message>
    <message>
        <source>Copiar a </source>
        <translation>Copy to </translation>
    </message>
    <message>
        <source>Mover a </source>
        <translation>Move to </translation>
    </message>
    <message>
        <source>=&gt; Orden Alfabético</source>
        <translation>=&gt; Alphabetical order</translation>
    </message>
    <message>
        <source>=&gt; Orden Numérico</source>
        <translation>=&gt; Numerical order</translation>
    </message>
    <message>
        <source>RESUMEN DE COMANDOS:</source>
        <translation>COMMAND SUMMARY:</translation>
    </message>
    <message>
        <source>Esc: Minimiza la Aplicación/Cancelar modo de búsqueda</source>
        <translation>Esc: Minimise the program / leave the search</translation>
    </message>
    <message>
        <source>Rueda del Mouse: Zoom (in/out)</source>
        <translation>Mouse wheel: Zoom (in/out)</translation>
    </message>
    <message>
        <source>Click con el botón Izquierdo del Mouse sobre la imagen: Zoom In</source>
        <translation>Left click on the picture: Zoom in</translation>
    </message>
    <message>
        <source>Click con el botón Derecho del Mouse sobre la imagen: saca el Zoom.</source>
        <translation>Right click on the picture: back to the fitted view.</translation>
    </message>
    <message>
        <source>Control: Zoom In</source>
        <translation>Ctrl: Zoom in</translation>
    </message>
    <message>
        <source>Shift+mover el mouse sobre la imagen: muestra información del Pixel de la imagen.</source>
        <translation>Shift+moving the mouse over the picture: shows the pixel under the pointer.</translation>
    </message>
    <message>
        <source>Shift+Flechas: Mueve la imagen (util para cuando la imagen está zoomeada).</source>
        <translation>Shift+Arrows: Move the picture (useful when it is zoomed).</translation>
    </message>
    <message>
        <source>Shift+Enter: Cambia a modo Pantalla Completa</source>
        <translation>Shift+Enter: Full screen on or off</translation>
    </message>
    <message>
        <source>BackSpace: Sube un nivel en la estructura de carpetas</source>
        <translation>Backspace: Up one folder level</translation>
    </message>
    <message>
        <source>Haciendo circulitos con el mouse se abre una botonera rápida.</source>
        <translation>Circling with the mouse opens a set of quick buttons.</translation>
    </message>
    <message>
        <source>F1: Ayuda (esta ventana)</source>
        <translation>F1: Help (this window)</translation>
    </message>
    <message>
        <source>F2: Renombrar archivo</source>
        <translation>F2: Rename file</translation>
    </message>
    <message>
        <source>F3: Buscar</source>
        <translation>F3: Search</translation>
    </message>
    <message>
        <source>F6: Olvidar Password</source>
        <translation>F6: Forget the password</translation>
    </message>
    <message>
        <source>F7: Encriptar</source>
        <translation>F7: Encrypt</translation>
    </message>
    <message>
        <source>F8: DesEncriptar</source>
        <translation>F8: Decrypt</translation>
    </message>
    <message>
        <source>F9: Agregar BookMark a la lista de Bookmarks</source>
        <translation>F9: Add a bookmark to the list of bookmarks</translation>
    </message>
    <message>
        <source>F10: Ir a siguiente BookMark (Shift+F10= ir al bookmark anterior)</source>
        <translation>F10: Go to the next bookmark (Shift+F10 = go to the previous bookmark)</translation>
    </message>
    <message>
        <source>F11: Cambiar modo AutoAjustar para la imagen que se está viendo</source>
        <translation>F11: Switch fitting for the picture being shown</translation>
    </message>
    <message>
        <source>F12: Alternar Marca de Solo Lectura (ReadOnly)</source>
        <translation>F12: Toggle the read-only mark</translation>
    </message>
    <message>
        <source>Alt+Q: Rotar la imagen 90º en sentido anti-horario</source>
        <translation>Alt+Q: Rotate the picture 90º anticlockwise</translation>
    </message>
    <message>
        <source>Alt+W: Rotar la imagen 90º en sentido horario</source>
        <translation>Alt+W: Rotate the picture 90º clockwise</translation>
    </message>
    <message>
        <source>Alt+S: Achicar la imagen a lo que esté definido en la sección de &quot;Varios&quot;</source>
        <translation>Alt+S: Shrink the picture to the size set on the page &quot;Miscellaneous&quot;</translation>
    </message>
    <message>
        <source>Alt+E: Muestra información de la Imagen (EXIF)</source>
        <translation>Alt+E: Show the picture information (EXIF)</translation>
    </message>
    <message>
        <source>Alt+F Filtra los Archivos encriptados (hace que se vean o no en la lista)</source>
        <translation>Alt+F Filter the encrypted files (show them in the list or not)</translation>
    </message>
    <message>
        <source>El color Rojo en los Archivos significa que están ReadOnly.</source>
        <translation>Files in red are marked read-only.</translation>
    </message>
    <message>
        <source>Parámetros de Línea de Comandos:</source>
        <translation>Command-line parameters:</translation>
    </message>
    <message>
        <source>-AUTORUN: abre el primer archivo de la primer carpeta de la unidad donde esté Telvarin</source>
        <translation>-AUTORUN: opens the first file of the first folder of Telvarin&apos;s own drive</translation>
    </message>
    <message>
        <source>-FULLSCREEN: abre Telvarin a Pantalla Completa.</source>
        <translation>-FULLSCREEN: opens Telvarin in full screen.</translation>
    </message>
    <message>
        <source>Nombre_de_Archivo: Abre el archivo pasado como parámetro.</source>
        <translation>File_name: Opens the file given as a parameter.</translation>
    </message>
    <message>
        <source>Parámetro: &apos;</source>
        <translation>Parameter: &apos;</translation>
    </message>
    <message>
        <source>&apos; inválido!</source>
        <translation>&apos; is not valid!</translation>
    </message>
    <message>
        <source>Supr: Envía el archivo a la Papelera (Shift+Supr: lo borra definitivamente)</source>
        <translation>Delete: Sends the file to the trash (Shift+Delete: deletes it for good)</translation>
    </message>
    <message>
        <source>F4: Presentación de Imágenes (cualquier tecla o click la termina)</source>
        <translation>F4: Slideshow (any key or click ends it)</translation>
    </message>
    <message>
        <source>no hay una carpeta privada para el bloqueo</source>
        <translation>there is no private folder for the lock</translation>
    </message>
    <message>
        <source>no se puede tomar el bloqueo de instancia</source>
        <translation>the instance lock cannot be taken</translation>
    </message>
    <message>
        <source>la copia abierta no escucha</source>
        <translation>the open copy does not listen</translation>
    </message>
    <message>
        <source>la copia abierta no responde</source>
        <translation>the open copy does not answer</translation>
    </message>
    <message>
        <source>quien escucha no es este programa</source>
        <translation>whoever listens is not this program</translation>
    </message>
    <message>
        <source>falló el canal entre las copias</source>
        <translation>the channel between the copies failed</translation>
    </message>
    <message>
        <source>Telvarin Graphic Viewer ya está abierto y no se le pudo pasar el archivo (%1).%2</source>
        <translation>Telvarin Graphic Viewer is already open and the file could not be passed to it (%1).%2</translation>
    </message>
</context>
<context>
    <name>browser</name>
    <message>
        <source>El archivo &quot;</source>
        <translation>The file &quot;</translation>
    </message>
    <message>
        <source>&quot; no existe!</source>
        <translation>&quot; does not exist!</translation>
    </message>
    <message>
        <source>No hay ningun BookMark seteado.</source>
        <translation>No bookmark has been set.</translation>
    </message>
    <message>
        <source>Actual: </source>
        <translation>Current: </translation>
    </message>
    <message>
        <source>Seleccione la carpeta que desea explorar</source>
        <translation>Choose the folder to browse</translation>
    </message>
    <message>
        <source>El video no se reprodujo en %1 segundos: la presentación sigue</source>
        <translation>The video did not play within %1 seconds: the slideshow goes on</translation>
    </message>
</context>
<context>
    <name>crypto</name>
    <message>
        <source>Cambiar Password</source>
        <translation>Change Password</translation>
    </message>
    <message>
        <source>Se va a cambiar el Password.<byte value="xd"/>
¿Está seguro?</source>
        <translation>The password is about to be changed.<byte value="xd"/>
Are you sure?</translation>
    </message>
    <message>
        <source>Nuevo Password ilegal! Elija otro Nuevo Password</source>
        <translation>The new password is not allowed! Choose another new password</translation>
    </message>
    <message>
        <source>La Carpeta Especificada No Existe!</source>
        <translation>The folder given does not exist!</translation>
    </message>
    <message>
        <source>Ocultar</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>Encriptar toda la Carpeta</source>
        <translation>Encrypt the Whole Folder</translation>
    </message>
    <message>
        <source>Desencriptar toda la Carpeta</source>
        <translation>Decrypt the Whole Folder</translation>
    </message>
    <message>
        <source>Archivo Encriptado</source>
        <translation>Encrypted File</translation>
    </message>
    <message>
        <source>Descripción: </source>
        <translation>Description: </translation>
    </message>
    <message>
        <source>
Password Incorrecto</source>
        <translation>
Wrong password</translation>
    </message>
    <message>
        <source>
Password OK!</source>
        <translation>
Password OK!</translation>
    </message>
    <message>
        <source>
Desencriptación No Permitida</source>
        <translation>
Decryption not allowed</translation>
    </message>
    <message>
        <source>Password olvidado</source>
        <translation>Password forgotten</translation>
    </message>
    <message>
        <source>No se pueden usar &quot;+&quot; ni &quot;-&quot; como parte del Password</source>
        <translation>A password cannot contain &quot;+&quot; or &quot;-&quot;</translation>
    </message>
    <message>
        <source>ATENCION!<byte value="xd"/>
Ha seleccionado la Opción de &quot;No Permitir Desencriptar&quot;.<byte value="xd"/>
El archivo solo podrá verse desde Telvarin© Graphic Viewer.<byte value="xd"/>
<byte value="xd"/>
¿Está seguro de esto?</source>
        <translation>WARNING!<byte value="xd"/>
You have chosen the option &quot;Do not allow decryption&quot;.<byte value="xd"/>
The file can only be viewed in Telvarin© Graphic Viewer.<byte value="xd"/>
<byte value="xd"/>
Are you sure?</translation>
    </message>
    <message>
        <source>No está bien capturar imagenes encriptadas!!</source>
        <translation>Capturing encrypted pictures is not allowed!!</translation>
    </message>
    <message>
        <source>Password ilegal! Elija otro Password</source>
        <translation>That password is not allowed! Choose another password</translation>
    </message>
    <message>
        <source>Debe ingresar el Password.</source>
        <translation>You must enter the password.</translation>
    </message>
    <message>
        <source>Password inseguro! Elija otro Password</source>
        <translation>That password is not safe! Choose another password</translation>
    </message>
    <message>
        <source>Archivos Reencriptados OK: </source>
        <translation>Files re-encrypted: </translation>
    </message>
    <message>
        <source>Errores: </source>
        <translation>Errors: </translation>
    </message>
    <message>
        <source>Carpetas Afectadas: </source>
        <translation>Folders affected: </translation>
    </message>
    <message>
        <source>Los dos Password no coinciden. Vuelva a escribirlos.</source>
        <translation>The two passwords do not match. Type them again.</translation>
    </message>
</context>
<context>
    <name>editing</name>
    <message>
        <source>Achicar a %1 toda la carpeta</source>
        <translation>Shrink the whole folder to %1</translation>
    </message>
    <message>
        <source>No se pueden modificar las imágenes que están encriptadas.</source>
        <translation>Encrypted pictures cannot be modified.</translation>
    </message>
    <message>
        <source>No se pudo salvar la modificación. El archivo tiene la marca de Solo Lectura.</source>
        <translation>The change could not be saved. The file is marked read-only.</translation>
    </message>
    <message>
        <source>No se pudo salvar la modificación debido a que no se pudo crear archivo de backup.</source>
        <translation>The change could not be saved because no backup file could be made.</translation>
    </message>
</context>
<context>
    <name>files</name>
    <message>
        <source>No hay ningun Archivo seleccionado</source>
        <translation>No file is selected</translation>
    </message>
    <message>
        <source>No se pudo copiar a la carpeta Default. Se ha copiado a </source>
        <translation>Could not copy to the default folder. The file was copied to </translation>
    </message>
    <message>
        <source>No se pudo copiar el archivo</source>
        <translation>The file could not be copied</translation>
    </message>
    <message>
        <source>No se pudo Mover a la carpeta Default.</source>
        <translation>Could not move to the default folder.</translation>
    </message>
    <message>
        <source>No se pudo crear la Nueva Carpeta: </source>
        <translation>Could not create the new folder: </translation>
    </message>
    <message>
        <source>No se puede renombrar. El archivo tiene la marca de Solo Lectura.</source>
        <translation>Cannot rename. The file is marked read-only.</translation>
    </message>
    <message>
        <source>No se ha podido Renombrar el archivo.</source>
        <translation>The file could not be renamed.</translation>
    </message>
    <message>
        <source>Renombrar/Renumerar todos los Archivos</source>
        <translation>Rename/Renumber All Files</translation>
    </message>
    <message>
        <source>Ingrese el primer número de la serie que quiere crear</source>
        <translation>Enter the first number of the series to create</translation>
    </message>
    <message>
        <source>¿Está seguro de querer borrar este archivo?</source>
        <translation>Are you sure you want to delete this file?</translation>
    </message>
    <message>
        <source>Este archivo está en un disco que no tiene Papelera. ¿Quiere borrarlo definitivamente?</source>
        <translation>This file is on a disk without a trash. Do you want to delete it for good?</translation>
    </message>
    <message>
        <source>No se pudo enviar a la Papelera: </source>
        <translation>Could not send to the trash: </translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Uso: telvarin [-AUTORUN] [-FULLSCREEN] [ARCHIVO | CARPETA/]

Telvarin Graphic Viewer: visor de imágenes y videos.

  ARCHIVO       muestra el archivo, con su carpeta en la lista
  CARPETA/      lista la carpeta (con &quot;/&quot; final) y muestra su primera entrada
  -AUTORUN      abre la última sub-carpeta de la carpeta del programa
  -FULLSCREEN   empieza a pantalla completa
  --version     muestra la versión y termina
  --help        muestra esta ayuda y termina

Si el programa ya está abierto, el primer argumento pasa a esa copia
y esta termina.
Configuración: $XDG_CONFIG_HOME/Telvarin.ini (por omisión ~/.config).
</source>
        <translation>Usage: telvarin [-AUTORUN] [-FULLSCREEN] [FILE | FOLDER/]

Telvarin Graphic Viewer: a picture and video viewer.

  FILE          shows the file, with its folder in the list
  FOLDER/       lists the folder (with a final &quot;/&quot;) and shows its first entry
  -AUTORUN      opens the last sub-folder of the program&apos;s folder
  -FULLSCREEN   starts in full screen
  --version     prints the version and ends
  --help        prints this help and ends

If the program is already running, the first argument goes to that copy
and this one ends.
Settings: $XDG_CONFIG_HOME/Telvarin.ini (by default ~/.config).
</translation>
    </message>
    <message>
        <source>(sin versión)</source>
        <translation>(no version)</translation>
    </message>
</context>
<context>
    <name>menus</name>
    <message>
        <source>Configuraciones...</source>
        <translation>Settings...</translation>
    </message>
    <message>
        <source>Setear &amp;BookMark</source>
        <translation>Set &amp;Bookmark</translation>
    </message>
    <message>
        <source>&amp;Ir a BookMark</source>
        <translation>&amp;Go to Bookmark</translation>
    </message>
    <message>
        <source>&amp;AutoHide</source>
        <translation>&amp;AutoHide</translation>
    </message>
    <message>
        <source>AutoAjustar a tamaño de la &amp;ventana</source>
        <translation>Fit Pictures to the &amp;Window</translation>
    </message>
    <message>
        <source>&amp;Fin de Carpeta sigue en Próxima Carpeta</source>
        <translation>At the &amp;End of a Folder Go On in the Next</translation>
    </message>
    <message>
        <source>Correr Cursor cuando moleste</source>
        <translation>Move the Pointer out of the Way</translation>
    </message>
    <message>
        <source>&amp;Ordenar Archivos Inteligentemente</source>
        <translation>Smart &amp;Order of Files</translation>
    </message>
    <message>
        <source>EXIF in Picture</source>
        <translation>EXIF in Picture</translation>
    </message>
    <message>
        <source>Setear como Carpeta &amp;Default</source>
        <translation>Make This the &amp;Default Folder</translation>
    </message>
    <message>
        <source>Defaultear Nueva Carpeta en el Escritorio</source>
        <translation>New Default Folder on the Desktop</translation>
    </message>
    <message>
        <source>Modalidad de Copia de Archivos</source>
        <translation>Copy Files</translation>
    </message>
    <message>
        <source>Modalidad de Mover Archivos</source>
        <translation>Move Files</translation>
    </message>
    <message>
        <source>Información de la  Imagen (EXIF)...</source>
        <translation>Picture Information (EXIF)...</translation>
    </message>
    <message>
        <source>Instalar Telvarin© en esta PC</source>
        <translation>Install Telvarin© on This Computer</translation>
    </message>
    <message>
        <source>Sólo Registrar extensiones Encriptadas</source>
        <translation>Register the Encrypted File Types Only</translation>
    </message>
    <message>
        <source>Ayuda...</source>
        <translation>Help...</translation>
    </message>
    <message>
        <source>Acerca de...</source>
        <translation>About...</translation>
    </message>
    <message>
        <source>&amp;Encriptar este Archivo...</source>
        <translation>&amp;Encrypt This File...</translation>
    </message>
    <message>
        <source>&amp;Desencriptar este Archivo</source>
        <translation>&amp;Decrypt This File</translation>
    </message>
    <message>
        <source>Encriptar toda la Carpeta...</source>
        <translation>Encrypt the Whole Folder...</translation>
    </message>
    <message>
        <source>Desencriptar toda la Carpeta</source>
        <translation>Decrypt the Whole Folder</translation>
    </message>
    <message>
        <source>Cambiar Password...</source>
        <translation>Change Password...</translation>
    </message>
    <message>
        <source>Ingresar Password...</source>
        <translation>Enter Password...</translation>
    </message>
    <message>
        <source>&amp;Olvidar Password</source>
        <translation>&amp;Forget Password</translation>
    </message>
    <message>
        <source>Alternar Marca de Solo Lectura (ReadOnly)</source>
        <translation>Toggle the Read-Only Mark</translation>
    </message>
    <message>
        <source>Setear ReadOnly a toda la Carpeta</source>
        <translation>Mark the Whole Folder Read-Only</translation>
    </message>
    <message>
        <source>Setear No-ReadOnly a toda la Carpeta</source>
        <translation>Clear the Read-Only Mark of the Whole Folder</translation>
    </message>
    <message>
        <source>Mover todos los ReadOnly a Carpeta Default</source>
        <translation>Move All Read-Only Files to the Default Folder</translation>
    </message>
    <message>
        <source>Renombrar/Renumerar todos los Archivos...</source>
        <translation>Rename/Renumber All Files...</translation>
    </message>
    <message>
        <source>Rotar 90° en Sentido Horario</source>
        <translation>Rotate 90° Clockwise</translation>
    </message>
    <message>
        <source>Rotar 90° en Sentido Anti-Horario</source>
        <translation>Rotate 90° Anticlockwise</translation>
    </message>
    <message>
        <source>Rotar 180° </source>
        <translation>Rotate 180° </translation>
    </message>
    <message>
        <source>Voltear Horizontalmente</source>
        <translation>Flip Horizontally</translation>
    </message>
    <message>
        <source>Voltear Verticalmente</source>
        <translation>Flip Vertically</translation>
    </message>
    <message>
        <source>Achicar a %1</source>
        <translation>Shrink to %1</translation>
    </message>
    <message>
        <source>Achicar a %1 toda la carpeta</source>
        <translation>Shrink the whole folder to %1</translation>
    </message>
    <message>
        <source>Ajustar Brillo...</source>
        <translation>Adjust Brightness...</translation>
    </message>
    <message>
        <source>&amp;Presentación de Imágenes</source>
        <translation>&amp;Slideshow</translation>
    </message>
    <message>
        <source>Ordenar por Fec&amp;ha de la Foto</source>
        <translation>Order by the Date the P&amp;hoto Was Taken</translation>
    </message>
    <message>
        <source>Ver &amp;Miniaturas</source>
        <translation>Show &amp;Thumbnails</translation>
    </message>
    <message>
        <source>Ver al 100%</source>
        <translation>View at 100%</translation>
    </message>
</context>
<context>
    <name>platform</name>
    <message>
        <source>&amp;Aceptar</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancelar</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Reproducir / Pausa</source>
        <translation>Play / Pause</translation>
    </message>
    <message>
        <source>Posición</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Volumen</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Reproducir</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Pausa</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Detener</source>
        <translation>Stop</translation>
    </message>
</context>
<context>
    <name>telvarin::FolderProgress</name>
    <message>
        <source>&amp;Cancelar</source>
        <translation>&amp;Cancel</translation>
    </message>
</context>
<context>
    <name>telvarin::TFrmAsk</name>
    <message>
        <source>Información</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>No volver a Preguntar</source>
        <translation>Do not ask again</translation>
    </message>
    <message>
        <source>&amp;Sí</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;No</translation>
    </message>
</context>
<context>
    <name>telvarin::TFrmConfig</name>
    <message>
        <source>Configuraciones</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>No listar</source>
        <translation>Do not list</translation>
    </message>
    <message>
        <source>AutoHide</source>
        <translation>AutoHide</translation>
    </message>
    <message>
        <source>AutoAjustar</source>
        <translation>Fit pictures</translation>
    </message>
    <message>
        <source>Continuar en Carpeta Siguiente</source>
        <translation>Go on in the next folder</translation>
    </message>
    <message>
        <source>Orden Inteligente</source>
        <translation>Smart order</translation>
    </message>
    <message>
        <source>En base a la dispersión de nombres de archivos de la</source>
        <translation>From the scatter of the file names in the</translation>
    </message>
    <message>
        <source>carpeta, decide si ordenar alfabética o numéricamente</source>
        <translation>folder, decides on alphabetical or numerical order</translation>
    </message>
    <message>
        <source>Desviación Standard Actual =</source>
        <translation>Current standard deviation =</translation>
    </message>
    <message>
        <source>Límite Desviación =</source>
        <translation>Deviation limit =</translation>
    </message>
    <message>
        <source>Archivos</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>BookMarks</source>
        <translation>Bookmarks</translation>
    </message>
    <message>
        <source>Reajustar Imagenes a (Shrink To)</source>
        <translation>Shrink pictures to</translation>
    </message>
    <message>
        <source>(tamaño máximo del lado mayor)</source>
        <translation>(largest size of the longer side)</translation>
    </message>
    <message>
        <source>Mostrar esta Carpeta</source>
        <translation>Show this folder</translation>
    </message>
    <message>
        <source>Como SubCarpeta de</source>
        <translation>As a sub-folder of</translation>
    </message>
    <message>
        <source>Idioma</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Automático</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>Varios</source>
        <translation>Miscellaneous</translation>
    </message>
    <message>
        <source>Ajuste su monitor para que se puedan ver bien los distintos niveles</source>
        <translation>Adjust your monitor until every level can be told apart</translation>
    </message>
    <message>
        <source>Monitor</source>
        <translation>Monitor</translation>
    </message>
    <message>
        <source>Ultima versión e info actualizada en:</source>
        <translation>Latest version and news at:</translation>
    </message>
    <message>
        <source>Ayuda</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Versión: </source>
        <translation>Version: </translation>
    </message>
    <message>
        <source>Un visor de imágenes y videos con archivos encriptados</source>
        <translation>A picture and video viewer with encrypted files</translation>
    </message>
    <message>
        <source>Software libre: úselo, cópielo y compártalo.</source>
        <translation>Free software: use it, copy it and share it.</translation>
    </message>
    <message>
        <source>Acerca de</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Mantener el Zoom y la Posición al pasar de una imagen a otra</source>
        <translation>Keep the zoom and position when going from one picture to the next</translation>
    </message>
    <message>
        <source>Borrar enviando a la Papelera</source>
        <translation>Delete by sending to the trash</translation>
    </message>
    <message>
        <source>Segundos de cada imagen en la Presentación (F4)</source>
        <translation>Seconds each picture stays in the slideshow (F4)</translation>
    </message>
    <message>
        <source>Ver Miniaturas</source>
        <translation>Show Thumbnails</translation>
    </message>
    <message>
        <source>Orientar según EXIF</source>
        <translation>Orient by EXIF</translation>
    </message>
    <message>
        <source>Gestión de color</source>
        <translation>Colour management</translation>
    </message>
</context>
<context>
    <name>telvarin::TfrmViewer</name>
    <message>
        <source>Cambiar AutoAjustar Solo para esta imagen (F11)</source>
        <translation>Switch fitting for this picture only (F11)</translation>
    </message>
    <message>
        <source>Ver a Pantalla Completa (Shift+Enter)</source>
        <translation>Full screen (Shift+Enter)</translation>
    </message>
    <message>
        <source>Filtrar archivos encriptados (Alt+F)</source>
        <translation>Filter encrypted files (Alt+F)</translation>
    </message>
    <message>
        <source>Quitar Filtro</source>
        <translation>Remove the filter</translation>
    </message>
    <message>
        <source>El Archivo está Encriptado</source>
        <translation>The file is encrypted</translation>
    </message>
    <message>
        <source>Modificar Imagen</source>
        <translation>Modify the picture</translation>
    </message>
    <message>
        <source>Opciones de Encriptación</source>
        <translation>Encryption options</translation>
    </message>
    <message>
        <source>Cambiar de Carpeta</source>
        <translation>Change folder</translation>
    </message>
    <message>
        <source>Opciones</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Subir un Nivel</source>
        <translation>Up one level</translation>
    </message>
    <message>
        <source>Copiar a Carpeta Default 1</source>
        <translation>Copy to default folder 1</translation>
    </message>
</context>
<context>
    <name>telvarin::Viewer</name>
    <message>
        <source>No se pudo obtener la información EXIF</source>
        <translation>The EXIF information could not be read</translation>
    </message>
    <message>
        <source>El idioma elegido se usará la próxima vez que se abra el programa.</source>
        <translation>The language chosen is used from the next time the program starts.</translation>
    </message>
</context>
<context>
    <name>telvarin::crypto::TFrmAskUnPassword</name>
    <message>
        <source>Desencriptar Archivo</source>
        <translation>Decrypt File</translation>
    </message>
    <message>
        <source>Ingrese el Passsword para desencriptar el archivo. </source>
        <translation>Enter the password to decrypt the file. </translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Olvidar Password al salir de esta carpeta</source>
        <translation>Forget the password when leaving this folder</translation>
    </message>
</context>
<context>
    <name>telvarin::crypto::TfrmAskPassword</name>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Ingrese el Passsword para encriptar el archivo. El mismo puede estar compuesto de letras, números y símbolos. Cuanto más largo sea, más segura será la encriptación</source>
        <translation>Enter the password to encrypt the file with. It may hold letters, digits and symbols. The longer it is, the safer the encryption</translation>
    </message>
    <message>
        <source>No permitir Desencriptar</source>
        <translation>Do not allow decryption</translation>
    </message>
    <message>
        <source>Confirmar</source>
        <translation>Confirm</translation>
    </message>
</context>
<context>
    <name>telvarin::crypto::TfrmCambiarPassword</name>
    <message>
        <source>Cambiar Password</source>
        <translation>Change Password</translation>
    </message>
    <message>
        <source>A todos los archivos de esta carpeta que estén encriptados con el siguiente password, reencriptarlos con el Password Nuevo:</source>
        <translation>Re-encrypt every file of this folder that is encrypted with the following password with the new password:</translation>
    </message>
    <message>
        <source>Carpeta</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>El Nuevo</source>
        <translation>The new one</translation>
    </message>
    <message>
        <source>Incluir SubCarpetas Recursivamente</source>
        <translation>Include sub-folders recursively</translation>
    </message>
</context>
<context>
    <name>telvarin::editing::TfrmAjustarBrillo</name>
    <message>
        <source>Modificar</source>
        <translation>Modify</translation>
    </message>
    <message>
        <source>Ajuste de Color</source>
        <translation>Colour adjustment</translation>
    </message>
    <message>
        <source>Brillo</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>Convertir a Blanco y Negro</source>
        <translation>Convert to black and white</translation>
    </message>
    <message>
        <source>Ajustar Brillo en forma no-lineal</source>
        <translation>Adjust brightness non-linearly</translation>
    </message>
</context>
<context>
    <name>telvarin::metadata::TFrmShowExifInfo</name>
    <message>
        <source>Información Exif de la imagen</source>
        <translation>EXIF information of the picture</translation>
    </message>
    <message>
        <source>Abertura</source>
        <translation>Aperture</translation>
    </message>
    <message>
        <source>Velocidad</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>Modo</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>Captura</source>
        <translation>Taken</translation>
    </message>
    <message>
        <source>&amp;Cerrar</source>
        <translation>&amp;Close</translation>
    </message>
</context>
<context>
    <name>telvarin::viewer::PictureOpener</name>
    <message>
        <source>Imagen </source>
        <translation>Picture </translation>
    </message>
    <message>
        <source> (%1 fotogramas)</source>
        <translation> (%1 frames)</translation>
    </message>
</context>
<context>
    <name>telvarin::viewer::TFrmGrafico</name>
    <message>
        <source>Gráfico</source>
        <translation>Graph</translation>
    </message>
</context>
<context>
    <name>telvarin::viewer::TfrmFlechitas</name>
    <message>
        <source>Subir un Nivel</source>
        <translation>Up one level</translation>
    </message>
</context>
<context>
    <name>telvarin::viewer::VideoOpener</name>
    <message>
        <source>El archivo cambió mientras se leía</source>
        <translation>The file changed while it was read</translation>
    </message>
    <message>
        <source>No se pudo escribir el archivo temporal: </source>
        <translation>The temporary file could not be written: </translation>
    </message>
    <message>
        <source>No se pudo reproducir el video</source>
        <translation>The video could not be played</translation>
    </message>
</context>
<context>
    <name>viewer</name>
    <message>
        <source> Ajustada</source>
        <translation> Fitted</translation>
    </message>
    <message>
        <source> Parcialmente Ajustada</source>
        <translation> Partly fitted</translation>
    </message>
    <message>
        <source> - Formato desconocido</source>
        <translation> - Unknown format</translation>
    </message>
    <message>
        <source> - Archivo dañado</source>
        <translation> - Damaged file</translation>
    </message>
    <message>
        <source> - Demasiado grande para mostrar</source>
        <translation> - Too large to show</translation>
    </message>
    <message>
        <source> - Password incorrecto</source>
        <translation> - Wrong password</translation>
    </message>
    <message>
        <source> - No se pudo leer el archivo</source>
        <translation> - The file could not be read</translation>
    </message>
</context>
</TS>
