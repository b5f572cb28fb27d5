// The built-in Spanish texts: the last fallback of t() when neither the active language's file nor the
// Spanish file has a key, so the frame shows words, not keys, when no locale file can be read. Every key
// of Locale/es.json with the same text, written from it by tests/page/write-locale-es.mjs.
// Start-up does not need these texts (the Spanish file is read), so the page runs this script later;
// t() asks for them through _qlEmbeddedSpanish(), which then runs it at once.
// Provides: _LOCALE_ES_EMBEDDED, _qlEmbeddedSpanish
(function () {

var _LOCALE_ES_EMBEDDED = {
  "app": {
    "name": "Quorlin"
  },
  "toolbox": {
    "sectionTitle": "Componentes",
    "customSectionTitle": "Mis componentes",
    "itemDefaults": {
      "accordion.text": "Panel Desplegable",
      "table.listItems": "Fila 1\nFila 2\nFila 3",
      "heading.text": "Título",
      "text.text": "Texto base.",
      "button.text": "Botón",
      "link.text": "Enlace ID",
      "image.alt": "Descripción",
      "input.placeholder": "Escribir...",
      "textarea.placeholder": "Múltiples líneas...",
      "select.listItems": "Opción 1\nOpción 2\nOpción 3",
      "checkbox.text": "Opción",
      "radio.text": "Opción Única",
      "toggle-btn.text": "Opción",
      "toggle.text": "Activar",
      "alert.text": "Mensaje importante",
      "list.listItems": "Elemento 1\nElemento 2"
    },
    "items": {
      "container": "Contenedor",
      "nineslice": "Contenedor a medida",
      "accordion": "Acordeón",
      "table": "Tabla",
      "heading": "Título",
      "text": "Texto",
      "button": "Botón",
      "link": "Enlace",
      "icon": "Icono",
      "image": "Imagen",
      "input": "Campo de texto",
      "textarea": "Área de texto",
      "select": "Desplegable",
      "checkbox": "Casilla",
      "radio": "Opción única",
      "toggle-btn": "Botón de grupo",
      "toggle": "Interruptor",
      "slider": "Deslizador",
      "progress": "Progreso",
      "alert": "Alerta",
      "list": "Lista",
      "splitter": "Divisor",
      "contentscroll": "Contenido con despla­zamiento",
      "chart": "Gráfico",
      "canvas": "Lienzo",
      "avplayer": "Reproductor"
    },
    "emptyCustom": "Aún no tienes componentes propios",
    "importBtn": "Importar",
    "exportBtn": "Exportar",
    "deleteCustom": "Eliminar componente"
  },
  "project": {
    "nameLabel": "Proyecto",
    "namePlaceholder": "Nombre del proyecto",
    "newBtn": "Nuevo",
    "newBtnTitle": "Crear un proyecto nuevo",
    "loadBtn": "Abrir",
    "saveBtn": "Guardar",
    "saveAsBtn": "Guardar como",
    "autoSaveTitle": "Guardado automático",
    "previewBtn": "Vista previa",
    "exportLabel": "Exportar",
    "exportWebappLabel": "Web",
    "exportWebappTitle": "Exportar como aplicación web (HTML)",
    "exportPbLabel": "Código",
    "exportPbTitle": "Exportar el código fuente para el compilador",
    "exportPbNoCompiler": "Exportar el código fuente para el compilador (no se encontró ningún compilador en este equipo)",
    "exportStandaloneLabel": "Ejecutable",
    "exportStandaloneTitle": "Exportar un ejecutable independiente",
    "exportZipLabel": "Exportar ZIP",
    "exportZipTitle": "Exportar el proyecto como archivo ZIP",
    "importZipLabel": "Importar ZIP",
    "importZipTitle": "Importar un proyecto desde un archivo ZIP",
    "helpBtn": "Ayuda",
    "aboutBtn": "Acerca de",
    "errorNotDocument": "El archivo no contiene un documento de proyecto.",
    "errorElements": "La lista de componentes está dañada.",
    "errorCanvas": "Los ajustes del lienzo están dañados.",
    "errorFlow": "El flujo del proyecto está dañado.",
    "errorIds": "Hay un componente sin identificador o con uno repetido: «{id}».",
    "errorVersion": "El documento se creó con una versión más reciente del editor.",
    "errorNesting": "El documento está anidado a más profundidad de la que puede tener un documento de proyecto.",
    "errorStaged": "No se pudo leer el documento de «{name}».",
    "fileType": "Proyecto Quorlin",
    "folderChanged": "Carpeta de proyectos: {folder}",
    "noProjects": "No hay proyectos en esta carpeta",
    "pickerTitle": "Abrir un proyecto",
    "pickerClose": "Cerrar",
    "projectsFolderBtn": "Carpeta de proyectos",
    "renameTitle": "Renombrar",
    "deleteTitle": "Eliminar",
    "closeTitle": "Cerrar el proyecto"
  },
  "inspector": {
    "title": "Propiedades",
    "selectToEdit": "Selecciona un componente para editarlo",
    "componentTree": "Árbol de componentes",
    "stop": "Parada",
    "tooltips": {
      "pbHeader": "Código para tu programa · Ctrl+C copia",
      "pbCopied": "Copiado al portapapeles",
      "deleteProject": "Eliminar proyecto",
      "canvasResize": "Arrastra para cambiar el tamaño del lienzo",
      "resizeDivider": "Arrastra para cambiar el tamaño",
      "deleteLimit": "Quitar el límite",
      "saveThisTheme": "Guardar este tema en el editor",
      "deleteTheme": "Eliminar este tema",
      "dragToMove": "Arrastra para mover",
      "snap": "Ajustar a la cuadrícula",
      "snapStep": "Paso de la cuadrícula",
      "solo": "Mostrar solo la selección",
      "selectParent": "Seleccionar el contenedor",
      "moveUp": "Subir",
      "moveDown": "Bajar",
      "duplicate": "Duplicar",
      "delete": "Eliminar",
      "saveComponent": "Guardar como componente",
      "lock": "Bloquear",
      "passEvents": "Dejar pasar los clics",
      "elementId": "Id del elemento",
      "copyId": "Copiar el id",
      "pinSize": "Usar el tamaño actual",
      "newTheme": "Tema nuevo",
      "lorem": "Rellenar con texto de ejemplo",
      "pickFile": "Elegir archivo",
      "removeIcon": "Quitar el icono",
      "pickIcon": "Elegir icono",
      "imgPosition": "Posición de la imagen",
      "pickColor": "Elegir color",
      "clear": "Borrar valor",
      "pivotCenter": "Centrar el pivote",
      "bold": "Negrita",
      "italic": "Cursiva",
      "scanFonts": "Buscar fuentes locales",
      "resetFluid": "Quitar el tamaño fluido",
      "copyThreshold": "Copiar el tamaño actual del padre",
      "previewAnim": "Ver la animación",
      "resetSide": "Volver al borde",
      "closeStop": "Cerrar",
      "clickToClosePreview": "Haz clic para cerrar la vista previa"
    },
    "hrefOnlyIds": "Los enlaces solo pueden apuntar al id de un elemento de la página, no a una dirección",
    "sizeInvalid": "«{value}» no es un tamaño: escribe un número de píxeles hasta 10000 (o con px, em, rem, %, vw, vh), un porcentaje hasta 100 o auto",
    "limitCrossed": "El mínimo ({min}) no puede ser mayor que el máximo ({max}): los límites quedan como estaban",
    "canvasLimitInvalid": "«{value}» no es un número de píxeles: escribe un número entero de 0 a {max} (vacío o 0 quita el límite)",
    "numberInvalid": "«{value}» no es un número de {min} a {max}",
    "wholeNumberInvalid": "«{value}» no es un número entero de {min} a {max}",
    "numberUnreadable": "Lo escrito no es un número: escribe un número de {min} a {max}",
    "durationInvalid": "«{value}» no es una duración: escribe un número de segundos de {min} a {max} (o con s, o ms para milésimas)",
    "lengthInvalid": "«{value}» no es una longitud: escribe un número de píxeles de {min} a {max} (o con {units})",
    "lengthOrWordInvalid": "«{value}» no es una longitud: escribe un número de píxeles de {min} a {max} (o con {units}), o {words}",
    "multiple": "{n} seleccionados",
    "openByDefault": "Abierto al inicio",
    "checkedActive": "Marcado / activo",
    "valueText": "Valor / texto",
    "valueLevel": "Valor / nivel",
    "fixed": "Fijo",
    "auto": "Auto",
    "linked": "Instancia enlazada",
    "canvas": "Lienzo",
    "resolution": "Tamaño de la ventana",
    "opt": {
      "responsive": "Adaptable",
      "custom": "Personalizado",
      "start": "Inicio",
      "center": "Centro",
      "end": "Fin",
      "between": "Repartido",
      "stretchChildren": "Estirar los hijos",
      "stretch": "Estirar",
      "nowrap": "Sin salto",
      "wrap": "Con salto",
      "auto": "Auto",
      "around": "Con espacio alrededor",
      "default": "Por defecto",
      "fitCover": "Cubrir",
      "fitContain": "Contener",
      "fitFill": "Estirar",
      "none": "Ninguno",
      "typeText": "Texto",
      "typePassword": "Contraseña",
      "typeEmail": "Correo",
      "typeNumber": "Número",
      "typeTel": "Teléfono",
      "typeUrl": "Dirección web",
      "typeDate": "Fecha",
      "fontSans": "Sin serifa",
      "fontSerif": "Con serifa",
      "fontMono": "Monoespaciada",
      "horizontal": "Horizontal",
      "vertical": "Vertical",
      "infinite": "Infinitas",
      "chart": {
        "bar": "Barras",
        "line": "Líneas",
        "pie": "Tarta",
        "doughnut": "Anillo",
        "radar": "Radar",
        "polarArea": "Área polar"
      },
      "left": "Izquierda",
      "right": "Derecha",
      "justify": "Justificado",
      "repeatTile": "Repetir",
      "round": "Ajustar repitiendo",
      "space": "Espaciar",
      "top": "Arriba",
      "bottom": "Abajo",
      "ovHidden": "Recortar",
      "ovAuto": "Desplazar si hace falta",
      "ovScroll": "Desplazar siempre",
      "ovVisible": "Visible",
      "flexGrow": "Ocupar el espacio libre",
      "flexNone": "Tamaño fijo",
      "anim": {
        "none": "Ninguna",
        "fade": "Aparecer",
        "pulse": "Latido",
        "bounce": "Rebote",
        "spin": "Giro",
        "ping": "Onda",
        "shake": "Sacudida",
        "flash": "Destello",
        "swing": "Balanceo",
        "float": "Flotar",
        "tada": "Tachán",
        "heartbeat": "Corazón"
      },
      "disc": "Viñeta",
      "decimal": "Números",
      "small": "Pequeño",
      "medium": "Mediano",
      "large": "Grande",
      "linear": "Lineal",
      "radial": "Radial",
      "solid": "Continuo",
      "dashed": "Discontinuo",
      "dotted": "Punteado",
      "double": "Doble",
      "hoverGrow": "Crecer al pasar",
      "hoverLift": "Elevar al pasar",
      "hoverGlow": "Brillar al pasar",
      "clickShrink": "Encoger al pulsar",
      "clickRipple": "Onda al pulsar",
      "ovAutoY": "Desplazar en vertical",
      "ovAutoX": "Desplazar en horizontal",
      "circle": "Círculo",
      "square": "Cuadrado",
      "xlarge": "Muy grande",
      "conic": "Cónico",
      "hoverFade": "Atenuar al pasar",
      "clickShrinkMore": "Encoger más al pulsar",
      "clickPress": "Hundir al pulsar",
      "fontTimes": "Times New Roman",
      "fontSystemSans": "Del sistema, sin serifa",
      "fontSystemSerif": "Del sistema, con serifa",
      "fontSystemMono": "Del sistema, monoespaciada"
    },
    "hideOverflow": "Recortar lo que sobresale",
    "transparentBg": "Fondo transparente",
    "padding": "Relleno",
    "column": "Columna",
    "row": "Fila",
    "justify": "Alinear en el eje principal",
    "items": "Alinear en el eje cruzado",
    "gap": "Separación",
    "wrap": "Salto de línea",
    "alignContent": "Alinear las líneas",
    "minWidth": "Ancho mínimo",
    "minHeight": "Alto mínimo",
    "maxWidth": "Ancho máximo",
    "maxHeight": "Alto máximo",
    "windowRadius": "Esquinas de la ventana",
    "cornerTL": "Arriba a la izquierda",
    "cornerTR": "Arriba a la derecha",
    "cornerBR": "Abajo a la derecha",
    "cornerBL": "Abajo a la izquierda",
    "resizeBorder": "Borde para cambiar el tamaño (px)",
    "themes": "Temas",
    "themeName": "Nombre del tema",
    "content": "Contenido",
    "text": "Texto",
    "noToggle": "No se cierra al pulsar",
    "disabled": "Desactivado",
    "pageMode": "Es una página",
    "pageName": "Nombre de la página",
    "hidden": "Oculto al iniciar",
    "editorHidden": "Oculto también en el editor",
    "checkedImage": "Imagen marcada",
    "uncheckedImage": "Imagen sin marcar",
    "chkImageSize": "Tamaño de la imagen",
    "events": "Eventos exportados",
    "event": {
      "export": "Exportar el elemento",
      "change": "Al cambiar (change)",
      "input": "Al escribir (input)",
      "focus": "Al recibir el foco (focus)",
      "blur": "Al perder el foco (blur)",
      "cellclick": "Clic en una celda (cellclick)",
      "keydown": "Tecla pulsada (keydown)",
      "keyup": "Tecla soltada (keyup)",
      "mousedown": "Botón pulsado (mousedown)",
      "mouseup": "Botón soltado (mouseup)",
      "mouseenter": "Al entrar (mouseenter)",
      "mouseleave": "Al salir (mouseleave)",
      "mousemove": "Al mover (mousemove)"
    },
    "mouseEvents": "Ratón",
    "icon": "Icono",
    "autoHideMs": "Ocultar tras (ms)",
    "src": "Imagen",
    "alt": "Texto alternativo",
    "mediaSrc": "Archivo de audio o vídeo",
    "poster": "Imagen de portada",
    "autoplay": "Reproducir al iniciar",
    "loop": "Repetir",
    "clickToPlay": "Clic para reproducir",
    "resetOnEnd": "Volver al inicio al terminar",
    "hideControls": "Ocultar los controles solos",
    "tooltipsSeek": "Tiempos al buscar",
    "controls": "Controles visibles",
    "ctl": {
      "play-large": "Botón central",
      "restart": "Reiniciar",
      "rewind": "Retroceder",
      "play": "Reproducir",
      "fast-forward": "Avanzar",
      "progress": "Barra de progreso",
      "current-time": "Tiempo actual",
      "duration": "Duración",
      "mute": "Silenciar",
      "volume": "Volumen",
      "settings": "Ajustes",
      "fullscreen": "Pantalla completa"
    },
    "seekTime": "Salto (s)",
    "speed": "Velocidad",
    "volume": "Volumen",
    "imageFit": "Ajuste de la imagen",
    "aspect": "Proporción",
    "scale": "Escala (%)",
    "offsetX": "Desplazamiento X",
    "offsetY": "Desplazamiento Y",
    "imageEffects": "Efectos",
    "fx": {
      "blur": "Desenfoque",
      "brightness": "Brillo",
      "contrast": "Contraste",
      "saturate": "Saturación",
      "grayscale": "Escala de grises",
      "sepia": "Sepia",
      "invert": "Invertir"
    },
    "href": "Destino (id de elemento)",
    "hrefPh": "id_del_elemento",
    "underlineOnHover": "Subrayar al pasar el ratón",
    "placeholder": "Texto de ayuda",
    "inputType": "Tipo de entrada",
    "autoGrow": "Crecer con el texto",
    "enterSubmit": "Intro envía",
    "readonly": "Solo lectura",
    "noResize": "Sin asa de tamaño",
    "listItems": "Opciones (una por línea)",
    "selectedIndex": "Opción activa",
    "groupName": "Nombre del grupo",
    "activeTrackColor": "Pista activa",
    "inactiveTrackColor": "Pista inactiva",
    "sizeScaling": "Tamaño y escala",
    "width": "Ancho",
    "height": "Alto",
    "rotation": "Rotación",
    "pivotX": "Pivote X",
    "pivotY": "Pivote Y",
    "zoom": "Zoom",
    "accordionHeader": "Cabecera del acordeón",
    "headerPadding": "Relleno de la cabecera",
    "headerAlign": "Alineación de la cabecera",
    "headerFontSize": "Tamaño del texto de la cabecera",
    "headerFont": "Fuente de la cabecera",
    "headerBgColor": "Fondo de la cabecera",
    "headerTextColor": "Texto de la cabecera",
    "bodyHeight": "Alto del cuerpo",
    "scrollContent": "Contenido desplazable",
    "scrollDir": "Dirección",
    "scrollReverse": "Sentido inverso",
    "scrollSeamless": "Sin cortes",
    "duration": "Duración",
    "repeat": "Repeticiones",
    "tableData": "Datos (JSON)",
    "addColumn": "Añadir columna",
    "chartData": "Datos del gráfico",
    "chartType": "Tipo de gráfico",
    "chartOrientation": "Orientación",
    "chartColorBySeries": "Un color por serie",
    "chartBorderless": "Sin bordes",
    "chartCutout": "Hueco central (%)",
    "chartLineSmooth": "Líneas suaves",
    "chartFillArea": "Rellenar el área",
    "chartShowXAxis": "Mostrar eje X",
    "chartShowYAxis": "Mostrar eje Y",
    "chartAnimateRefresh": "Animar al actualizar",
    "addLabel": "Añadir etiqueta",
    "addSeries": "Añadir serie",
    "chartOptions": "Opciones avanzadas (JSON)",
    "tableFeatures": "Funciones de la tabla",
    "tableSort": "Ordenar",
    "tableFilter": "Filtrar por columna",
    "tableSearch": "Buscar",
    "tablePagination": "Paginar",
    "tablePageSize": "Filas por página",
    "tableRowHeight": "Alto de fila",
    "tableFixedHeader": "Cabecera fija",
    "tableNowrap": "Texto en una línea",
    "tableHeight": "Alto de la tabla",
    "tableColors": "Colores de la tabla",
    "tableHeaderBg": "Fondo de la cabecera",
    "tableHeaderText": "Texto de la cabecera",
    "tableBodyBg": "Fondo del cuerpo",
    "tableBodyText": "Texto del cuerpo",
    "tablePaginationBg": "Fondo de la paginación",
    "tableRowHoverBg": "Fondo al pasar",
    "tableRowSelectedBg": "Fondo seleccionado",
    "tableRowHoverText": "Texto al pasar",
    "tableRowSelectedText": "Texto seleccionado",
    "tableHeaderFontSize": "Tamaño del texto de la cabecera",
    "typography": "Tipografía",
    "textAlign": "Alineación del texto",
    "fontFamily": "Fuente",
    "fontSize": "Tamaño del texto",
    "fluidFontSize": "Tamaño fluido",
    "iconOffsetY": "Desplazamiento vertical del icono",
    "nineslice": "Panel de nueve cortes",
    "sliceImage": "Imagen",
    "nineSliceEditor": "Editor visual de cortes",
    "sliceTop": "Arriba",
    "sliceRight": "Derecha",
    "sliceBottom": "Abajo",
    "sliceLeft": "Izquierda",
    "sliceRepeat": "Relleno de los bordes",
    "sliceFill": "Rellenar el centro",
    "sliceScale": "Escala de los bordes",
    "layout": "Distribución",
    "minParentThreshold": "Ocultar si el padre es menor que",
    "bgImage": "Imagen de fondo",
    "isTitlebar": "Barra de título de la ventana",
    "allowResize": "Permitir cambiar el tamaño",
    "window": {
      "maximize": "Maximizar",
      "minimize": "Minimizar",
      "close": "Cerrar"
    },
    "buttonId": "id del botón",
    "spacingBoxes": "Espaciado",
    "margins": "Márgenes",
    "marginTop": "Arriba",
    "marginRight": "Derecha",
    "marginBottom": "Abajo",
    "marginLeft": "Izquierda",
    "overflow": "Desbordamiento",
    "scrollPosX": "Desplazamiento inicial X",
    "scrollPosY": "Desplazamiento inicial Y",
    "flexChild": "Reparto del espacio",
    "floatingPos": "Posición flotante",
    "floating": "Flotante",
    "floatTop": "Arriba",
    "floatRight": "Derecha",
    "floatBottom": "Abajo",
    "floatLeft": "Izquierda",
    "floatZ": "Capa (z)",
    "floatingBlur": "Desenfocar el fondo",
    "floatCenter": "Centrar",
    "floatCenterHint": "Se centra en el contenedor padre",
    "posAnim": "Animar los cambios de posición",
    "animation": "Animación",
    "adjustableSplitter": "Divisor ajustable",
    "splitDir": "Dirección",
    "splitThickness": "Grosor (px)",
    "splitMinSize": "Tamaño mínimo de cada lado (px)",
    "splitColor": "Color",
    "splitHoverColor": "Color al pasar",
    "visualStyle": "Estilo visual",
    "opacity": "Transparencia",
    "thumbColor": "Color del tirador",
    "thumbImage": "Imagen del tirador",
    "thumbSize": "Tamaño del tirador",
    "listStyle": "Estilo de lista",
    "listStyleSize": "Tamaño de la viñeta",
    "listLayoutHeader": "Primer elemento como cabecera",
    "sortable": "Ordenable",
    "sortableHandle": "Arrastrar solo por el asa",
    "sortableAnimation": "Animación (ms)",
    "sortableGroup": "Grupo",
    "sortablePull": "Permitir sacar elementos",
    "sortablePut": "Permitir recibir elementos",
    "sortableDelay": "Retardo (ms)",
    "sortableSwap": "Intercambiar en lugar de desplazar",
    "listItemDelete": "Quitar de la lista",
    "textColor": "Color del texto",
    "bgColor": "Color de fondo",
    "gradient": "Degradado",
    "gradientType": "Tipo de degradado",
    "gradientAngle": "Ángulo",
    "addStop": "Añadir parada",
    "stopPosition": "Posición (%)",
    "stopOpacity": "Opacidad (%)",
    "border": "Borde",
    "borderColor": "Color del borde",
    "borderRadius": "Esquinas",
    "textShadow": "Sombra del texto",
    "enabled": "Activada",
    "shadowX": "Desplazamiento X",
    "shadowY": "Desplazamiento Y",
    "shadowBlur": "Desenfoque",
    "shadowColor": "Color de la sombra",
    "shadow": "Sombra",
    "inset": "Interior",
    "shadowOnTrack": "Sombra en la pista",
    "className": "Clases adicionales",
    "interaction": "Interacción",
    "hoverBgColor": "Fondo al pasar",
    "hoverTextColor": "Texto al pasar",
    "effects": "Efectos",
    "activeBgColor": "Fondo al pulsar",
    "activeColors": "Colores del estado activo",
    "checkedBg": "Fondo activo",
    "checkedText": "Texto activo",
    "tooltip": "Texto de ayuda emergente",
    "preview": "Ver",
    "stopAnim": "Detener",
    "stopTransparency": "Transparencia",
    "removeStop": "Quitar la parada",
    "tree": {
      "filter": "Filtrar por id",
      "empty": "Sin componentes en el lienzo",
      "fold": "Plegar",
      "unfold": "Desplegar",
      "badgeHidden": "Oculto",
      "badgeEditorHidden": "Oculto en el editor",
      "badgeLocked": "Bloqueado",
      "badgeFloating": "Flotante",
      "badgeAnimation": "Animación",
      "badgeThreshold": "Tamaño mínimo del padre"
    },
    "selectAllVisible": "Seleccionar los visibles",
    "collapseAll": "Plegar todo",
    "linkedInstance": "Instancia enlazada",
    "tableCol": {
      "sortable": "Ordenable",
      "filterable": "Filtrable",
      "deleteColumn": "Eliminar columna",
      "alignLeft": "Izquierda",
      "alignCenter": "Centro",
      "alignRight": "Derecha",
      "column": "Columna",
      "newColumn": "Nueva Columna"
    },
    "chartEd": {
      "labels": "Etiquetas",
      "labelText": "Etiqueta",
      "series": "Series",
      "seriesName": "Nombre de la serie",
      "fillColour": "Color de relleno",
      "lineColour": "Color de línea",
      "labelColour": "Color de la etiqueta",
      "deleteSeries": "Eliminar serie",
      "deleteLabel": "Eliminar etiqueta",
      "values": "Valores separados por comas"
    }
  },
  "lang": {
    "selector": "Idioma"
  },
  "canvas": {
    "title": "Lienzo",
    "undo": "Deshacer (Ctrl+Z)",
    "redo": "Rehacer (Ctrl+Y)",
    "clear": "Vaciar el lienzo",
    "elements": "{n} elementos",
    "elementsOne": "{n} elemento",
    "elementsSelected": "{s} de {n} seleccionados",
    "emptyLine1": "El lienzo está vacío",
    "emptyLine2": "Arrastra componentes desde la izquierda o haz clic en uno para añadirlo",
    "dropHere": "Suelta componentes aquí",
    "mediaPlayer": "Reproductor",
    "audioPlayer": "Audio",
    "alignTop": "Alinear arriba",
    "alignLeft": "Alinear a la izquierda",
    "alignRight": "Alinear a la derecha",
    "alignBottom": "Alinear abajo",
    "distribute": "Repartir (Mayús: hueco mayor, Ctrl: mismo espacio)"
  },
  "flow": {
    "btn": "Flujo",
    "title": "Editor de flujos",
    "node": {
      "UI_SetText": {
        "desc": "Cambia el texto de un elemento; los campos y las áreas de texto lo reciben como valor."
      },
      "UI_SetValue": {
        "desc": "Cambia el valor de un campo, un área de texto o una barra de progreso (la barra lo toma como porcentaje)."
      },
      "UI_SetBgColor": {
        "desc": "Cambia el color de fondo de un elemento."
      },
      "UI_SetBgImage": {
        "desc": "Cambia la imagen de fondo de un elemento desde una ruta, una dirección o datos de imagen; vacío o 0 la quita."
      },
      "UI_SetTextColor": {
        "desc": "Cambia el color del texto de un elemento."
      },
      "UI_Alert": {
        "desc": "Muestra un mensaje en un diálogo que espera a Aceptar; sirve para probar flujos."
      },
      "UI_CopyElement": {
        "desc": "Copia un elemento dentro de un contenedor con ids nuevos hechos con el prefijo y da el id de la copia."
      },
      "UI_ChartSetData": {
        "desc": "Sustituye los datos de un gráfico: etiquetas y valores separados por comas, una serie con su nombre y color."
      },
      "UI_ChartSetType": {
        "desc": "Cambia el tipo de un gráfico: barras, líneas o anillo."
      },
      "UI_ChartSetOptions": {
        "desc": "Cambia cómo se muestra un gráfico: orientación, ejes y más opciones en JSON."
      },
      "UI_ChartAppendPoint": {
        "desc": "Añade un punto a una serie de un gráfico o actualiza el valor de una etiqueta existente."
      },
      "UI_ChartAddDataset": {
        "desc": "Añade a un gráfico una serie con nombre y color."
      },
      "UI_ChartSetSeriesColors": {
        "desc": "Cambia los colores de relleno y de línea de una serie de un gráfico."
      },
      "UI_ChartSetSliceColor": {
        "desc": "Cambia el color de un sector o barra de un gráfico y lo crea cuando se da un valor."
      },
      "UI_ChartGetData": {
        "desc": "Lee los datos de un gráfico como texto JSON."
      },
      "UI_ChartSetValue": {
        "desc": "Cambia un valor de un gráfico por serie y posición."
      },
      "UI_SetBorderColor": {
        "desc": "Cambia el color del borde de un elemento."
      },
      "UI_SetWidth": {
        "desc": "Cambia el ancho de un elemento, por ejemplo 120px o 50%."
      },
      "UI_SetHeight": {
        "desc": "Cambia el alto de un elemento, por ejemplo 80px o 100%."
      },
      "UI_SetMinWidth": {
        "desc": "Cambia el ancho mínimo de un elemento."
      },
      "UI_SetMaxWidth": {
        "desc": "Cambia el ancho máximo de un elemento."
      },
      "UI_SetMinHeight": {
        "desc": "Cambia el alto mínimo de un elemento."
      },
      "UI_SetMaxHeight": {
        "desc": "Cambia el alto máximo de un elemento."
      },
      "UI_SetPadding": {
        "desc": "Cambia el relleno interior de un elemento."
      },
      "UI_SetMarginTop": {
        "desc": "Cambia el margen superior de un elemento."
      },
      "UI_SetMarginRight": {
        "desc": "Cambia el margen derecho de un elemento."
      },
      "UI_SetMarginBottom": {
        "desc": "Cambia el margen inferior de un elemento."
      },
      "UI_SetMarginLeft": {
        "desc": "Cambia el margen izquierdo de un elemento."
      },
      "UI_SetFontSize": {
        "desc": "Cambia el tamaño de letra de un elemento."
      },
      "UI_SetFontFamily": {
        "desc": "Cambia la fuente de un elemento."
      },
      "UI_SetBorderRadius": {
        "desc": "Redondea las esquinas de un elemento."
      },
      "UI_SetBorderRadiusEx": {
        "desc": "Redondea cada esquina de un elemento por separado; una esquina vacía queda recta."
      },
      "UI_SetIcon": {
        "desc": "Cambia el icono de un elemento por sus clases de icono."
      },
      "UI_SetRotation": {
        "desc": "Gira un elemento un número de grados."
      },
      "UI_SetPivot": {
        "desc": "Cambia el punto sobre el que gira un elemento, en porcentaje de su tamaño."
      },
      "UI_SetHoverBgColor": {
        "desc": "Cambia el color de fondo que muestra un elemento mientras el puntero está encima."
      },
      "UI_SetHoverTextColor": {
        "desc": "Cambia el color del texto que muestra un elemento mientras el puntero está encima."
      },
      "UI_SetActiveBgColor": {
        "desc": "Cambia el color de fondo que muestra un elemento mientras se pulsa."
      },
      "UI_SetCheckedBg": {
        "desc": "Cambia el color de fondo de una casilla mientras está marcada."
      },
      "UI_SetCheckedText": {
        "desc": "Cambia el color de la etiqueta de una casilla mientras está marcada."
      },
      "UI_SetThumbColor": {
        "desc": "Cambia el color del botón de un interruptor o deslizador."
      },
      "UI_SetActiveTrackColor": {
        "desc": "Cambia el color de la parte llena de la pista de un interruptor o deslizador."
      },
      "UI_SetInactiveTrackColor": {
        "desc": "Cambia el color de la parte vacía de la pista de un interruptor o deslizador."
      },
      "UI_SetPlaceholder": {
        "desc": "Cambia el texto de ayuda que muestra un campo mientras está vacío."
      },
      "UI_ToggleClass": {
        "desc": "Activa o desactiva una o varias clases de un elemento."
      },
      "UI_AddClass": {
        "desc": "Añade una o varias clases a un elemento; la clase hidden lo oculta."
      },
      "UI_RemoveClass": {
        "desc": "Quita una o varias clases de un elemento; quitar hidden lo vuelve a mostrar."
      },
      "UI_SetAttribute": {
        "desc": "Cambia un atributo de un elemento."
      },
      "UI_SetStyle": {
        "desc": "Cambia una propiedad de estilo de un elemento."
      },
      "UI_Storage_Local": {
        "desc": "Guarda valores en el almacenamiento local del navegador, que dura entre ejecuciones: leer, guardar, borrar o vaciar."
      },
      "UI_Storage_Session": {
        "desc": "Guarda valores en el almacenamiento de sesión, que dura hasta cerrar la página: leer, guardar, borrar o vaciar."
      },
      "UI_DeleteElement": {
        "desc": "Quita un elemento de la página y también sus nodos de flujo si se pide."
      },
      "UI_MoveElementTo": {
        "desc": "Mueve un elemento delante o detrás de otro elemento."
      },
      "UI_MoveElementUp": {
        "desc": "Sube un elemento un puesto entre sus hermanos."
      },
      "UI_MoveElementDown": {
        "desc": "Baja un elemento un puesto entre sus hermanos."
      },
      "UI_GetElementCount": {
        "desc": "Cuenta los hijos directos de un elemento."
      },
      "UI_ScrollIntoView": {
        "desc": "Desplaza para que un elemento quede arriba, en el centro o abajo, con un desfase."
      },
      "UI_Focus": {
        "desc": "Pone el foco del teclado en un elemento."
      },
      "UI_Blur": {
        "desc": "Quita el foco del teclado de un elemento."
      },
      "UI_ScrollContentStop": {
        "desc": "Detiene una banda de desplazamiento."
      },
      "UI_ScrollContentPlay": {
        "desc": "Vuelve a poner en marcha una banda de desplazamiento detenida."
      },
      "UI_ScrollContentRestart": {
        "desc": "Vuelve a empezar una banda de desplazamiento desde el principio."
      },
      "UI_ChangeElementId": {
        "desc": "Da a un elemento un id nuevo, si ese id está libre."
      },
      "UI_ElementExists": {
        "desc": "Indica si hay en la página un elemento con ese id."
      },
      "UI_SetListItems": {
        "desc": "Sustituye los elementos de una lista: una lista JSON o textos separados por |."
      },
      "UI_List_AddItem": {
        "desc": "Añade un elemento a una lista en una posición; sin posición va al final."
      },
      "UI_List_RemoveItem": {
        "desc": "Quita de una lista el elemento de una posición (contando desde 0)."
      },
      "UI_List_MoveItem": {
        "desc": "Mueve un elemento de una lista a otra posición."
      },
      "UI_List_Clear": {
        "desc": "Quita todos los elementos de una lista."
      },
      "UI_List_MoveItemToList": {
        "desc": "Mueve un elemento de una lista a una posición de otra lista."
      },
      "UI_List_SortableEnable": {
        "desc": "Permite o impide que el usuario reordene una lista arrastrando."
      },
      "UI_List_GetCount": {
        "desc": "Cuenta los elementos de una lista."
      },
      "UI_List_GetItems": {
        "desc": "Lee los textos de los elementos de una lista."
      },
      "UI_Select_AddItem": {
        "desc": "Añade una opción a un desplegable en una posición."
      },
      "UI_GetListItems": {
        "desc": "Da los elementos de una lista o desplegable como lista JSON."
      },
      "UI_GetListItem": {
        "desc": "Da el elemento de una lista o desplegable en una posición (contando desde 0)."
      },
      "UI_Grid_SetData": {
        "desc": "Sustituye las filas de una tabla por una lista JSON de filas."
      },
      "UI_Grid_SetColumns": {
        "desc": "Sustituye las columnas de una tabla por una lista JSON de columnas."
      },
      "UI_Grid_AddRow": {
        "desc": "Añade una fila a una tabla; sus celdas van separadas por |."
      },
      "UI_Grid_UpdateRow": {
        "desc": "Sustituye las celdas de una fila de una tabla."
      },
      "UI_Grid_DeleteRow": {
        "desc": "Quita una fila de una tabla."
      },
      "UI_Grid_MoveRow": {
        "desc": "Mueve una fila de una tabla a otra posición."
      },
      "UI_Grid_GetRow": {
        "desc": "Pide a una tabla las celdas de una fila."
      },
      "UI_Grid_Clear": {
        "desc": "Quita todas las filas de una tabla."
      },
      "UI_Grid_SetSort": {
        "desc": "Permite o impide ordenar una tabla por sus columnas."
      },
      "UI_Grid_SetFilter": {
        "desc": "Activa o desactiva los filtros de columna de una tabla."
      },
      "UI_Grid_SetSearch": {
        "desc": "Activa o desactiva la búsqueda de una tabla."
      },
      "UI_Grid_SetPagination": {
        "desc": "Divide una tabla en páginas de un tamaño dado o la muestra entera."
      },
      "UI_SetSrc": {
        "desc": "Cambia la imagen o el vídeo de un elemento desde una ruta, una dirección o datos de imagen."
      },
      "UI_SetSrc2": {
        "desc": "Cambia la imagen de portada que muestra un vídeo antes de reproducirse."
      },
      "UI_GetImageRendered": {
        "desc": "Pide la imagen que muestra un elemento."
      },
      "UI_SetImgFit": {
        "desc": "Cambia cómo llena una imagen su caja: cover, contain, fill, none o scale-down."
      },
      "UI_SetImgPosition": {
        "desc": "Cambia dónde se sitúa una imagen dentro de su caja, por ejemplo center o left top."
      },
      "UI_SetImgFilter": {
        "desc": "Aplica filtros CSS a una imagen, por ejemplo blur(2px) grayscale(1)."
      },
      "UI_SetImgScale": {
        "desc": "Amplía o reduce una imagen (1 es su tamaño propio)."
      },
      "UI_SetImgOffset": {
        "desc": "Desplaza una imagen dentro de su caja en horizontal y en vertical."
      },
      "UI_SetHref": {
        "desc": "Cambia la dirección que abre un enlace."
      },
      "UI_AVPlayerPlay": {
        "desc": "Reproduce el audio o el vídeo de un reproductor."
      },
      "UI_AVPlayerPause": {
        "desc": "Pausa el audio o el vídeo de un reproductor."
      },
      "UI_AVPlayerStop": {
        "desc": "Detiene un reproductor y vuelve al principio."
      },
      "UI_AVPlayerSetVolume": {
        "desc": "Cambia el volumen de un reproductor de 0 a 1."
      },
      "UI_AVPlayerSetSpeed": {
        "desc": "Cambia la velocidad de reproducción de un reproductor (1 es normal)."
      },
      "UI_AVPlayerSeek": {
        "desc": "Salta a un momento de un reproductor, en segundos."
      },
      "UI_SetFloatTop": {
        "desc": "Cambia la distancia de un elemento flotante al borde superior de su contenedor."
      },
      "UI_SetFloatRight": {
        "desc": "Cambia la distancia de un elemento flotante al borde derecho de su contenedor."
      },
      "UI_SetFloatBottom": {
        "desc": "Cambia la distancia de un elemento flotante al borde inferior de su contenedor."
      },
      "UI_SetFloatLeft": {
        "desc": "Cambia la distancia de un elemento flotante al borde izquierdo de su contenedor."
      },
      "UI_SetFloatZ": {
        "desc": "Decide qué elementos flotantes quedan encima de otros (los números más altos arriba)."
      },
      "UI_SetHeaderBgColor": {
        "desc": "Cambia el color de fondo de la cabecera de un acordeón."
      },
      "UI_SetHeaderTextColor": {
        "desc": "Cambia el color del texto de la cabecera de un acordeón."
      },
      "UI_OpenAccordion": {
        "desc": "Abre un acordeón."
      },
      "UI_CloseAccordion": {
        "desc": "Cierra un acordeón."
      },
      "UI_SetSplitColor": {
        "desc": "Cambia el color de la barra de un divisor."
      },
      "UI_SetSplitHoverColor": {
        "desc": "Cambia el color que muestra la barra de un divisor mientras el puntero está encima."
      },
      "UI_SetTheme": {
        "desc": "Cambia la página a otro tema de color por su número."
      },
      "UI_SetPage": {
        "desc": "Muestra la página con ese nombre y oculta las demás."
      },
      "UI_GetPage": {
        "desc": "Lee el nombre de la página que se muestra."
      },
      "UI_SetAutoHideMs": {
        "desc": "Hace que un elemento se oculte solo esos milisegundos después de mostrarse; 0 lo deja visible."
      },
      "UI_TriggerAnimation": {
        "desc": "Reproduce una animación de atención en un elemento (latido, giro, rebote...); 0 la detiene."
      },
      "UI_SetTooltip": {
        "desc": "Cambia el texto que aparece cuando el puntero se detiene sobre un elemento."
      },
      "UI_EmitCustomEvent": {
        "desc": "Envía un evento personalizado con datos; lo reciben los nodos On Custom Event de ese nombre."
      },
      "UI_GetSelectedIndex": {
        "desc": "Da la posición de la opción elegida de un desplegable, -1 si no hay ninguna."
      },
      "UI_GetSelectedText": {
        "desc": "Da la opción elegida de un desplegable."
      },
      "UI_Select_GetCount": {
        "desc": "Da cuántas opciones tiene un desplegable."
      },
      "UI_SetSelectedIndex": {
        "desc": "Elige la opción de un desplegable en una posición (contando desde 0)."
      },
      "Action_UI_PlayAnimation": {
        "desc": "Reproduce una animación de la línea de tiempo, con opciones de bucle, sentido inverso, reinicio y velocidad."
      },
      "Action_UI_PauseAnimation": {
        "desc": "Pausa una animación de la línea de tiempo donde está."
      },
      "Action_UI_StopAnimation": {
        "desc": "Detiene una animación de la línea de tiempo y vuelve a su inicio."
      },
      "Action_UI_SeekAnimation": {
        "desc": "Salta a un momento de una animación de la línea de tiempo, en segundos."
      },
      "Action_UI_GetAnimationPosition": {
        "desc": "Da el tiempo actual de una animación de la línea de tiempo."
      },
      "Action_UI_GetAnimationState": {
        "desc": "Da si una animación de la línea de tiempo está en marcha, en pausa o detenida."
      },
      "UI_ClearCanvas": {
        "desc": "Borra un lienzo de dibujo y lo rellena con un color si se da uno."
      },
      "UI_SetCanvasStyle": {
        "desc": "Cambia el color de línea, el color de relleno y el grosor de línea de los dibujos siguientes."
      },
      "UI_DrawLine": {
        "desc": "Dibuja una línea entre dos puntos."
      },
      "UI_DrawPolygon": {
        "desc": "Dibuja una forma por puntos escritos como x,y;x,y;..., abierta o cerrada."
      },
      "UI_DrawRect": {
        "desc": "Dibuja un rectángulo con contorno, relleno o ambos."
      },
      "UI_DrawCircle": {
        "desc": "Dibuja un círculo con contorno, relleno o ambos."
      },
      "UI_DrawArc": {
        "desc": "Dibuja una parte de un círculo entre dos ángulos en grados."
      },
      "UI_DrawText": {
        "desc": "Dibuja texto en un punto con un tamaño en píxeles."
      },
      "UI_DrawImage": {
        "desc": "Dibuja una imagen en un punto, a su tamaño propio o al tamaño dado."
      },
      "UI_CanvasTransform": {
        "desc": "Guarda, restaura, desplaza, gira o escala el espacio de dibujo de un lienzo."
      },
      "Event_OnInit": {
        "desc": "Inicia el flujo una vez cuando la página ha cargado."
      },
      "Event_OnFrame": {
        "desc": "Inicia el flujo en cada fotograma de pantalla, con el tiempo desde el anterior."
      },
      "Event_OnClick": {
        "desc": "Inicia el flujo cuando se hace clic en un elemento."
      },
      "Event_OnInput": {
        "desc": "Inicia el flujo mientras el usuario escribe en un elemento, con su valor."
      },
      "Event_OnChange": {
        "desc": "Inicia el flujo cuando cambia el valor de un elemento, con el valor nuevo."
      },
      "Event_OnCellClick": {
        "desc": "Inicia el flujo cuando se hace clic en una celda de una tabla, con su fila y columna."
      },
      "Event_OnFocus": {
        "desc": "Inicia el flujo cuando un elemento recibe el foco del teclado."
      },
      "Event_OnBlur": {
        "desc": "Inicia el flujo cuando un elemento pierde el foco del teclado."
      },
      "Event_OnMouseDown": {
        "desc": "Inicia el flujo al pulsar un botón del ratón sobre un elemento, con la posición del puntero."
      },
      "Event_OnMouseMove": {
        "desc": "Inicia el flujo cuando el puntero se mueve sobre un elemento, con su posición."
      },
      "Event_OnMouseUp": {
        "desc": "Inicia el flujo al soltar un botón del ratón sobre un elemento, con la posición del puntero."
      },
      "Event_OnCustomReceive": {
        "desc": "Inicia el flujo cuando llega un evento personalizado con ese nombre, con sus datos."
      },
      "Event_AddListener": {
        "desc": "Inicia el flujo con cualquier evento de la página de ese nombre, por ejemplo keydown."
      },
      "Event_OnConsoleLog": {
        "desc": "Inicia el flujo cuando la página escribe en su consola, con el texto y el nivel."
      },
      "Data_UI_Get": {
        "desc": "Lee un valor de un elemento (su estilo, un atributo, un dato, un ajuste de tabla) o el tema de la página. No tiene puertos de flujo: se lee cuando un nodo posterior necesita su salida."
      }
    },
    "toggleChrome": "Mostrar u ocultar la paleta y el inspector",
    "groupTitle": "Agrupar la selección (Ctrl+G)",
    "align": {
      "top": "Alinear arriba",
      "left": "Alinear a la izquierda",
      "right": "Alinear a la derecha",
      "bottom": "Alinear abajo"
    },
    "distribute": "Distribuir uniformemente (Ctrl: mantener los extremos; Mayús: el hueco mayor)",
    "tidyLayout": "Ordenar en árbol la selección (o todos los nodos)",
    "dragHint": "Rueda: zoom · botón derecho: desplazar · Alt al soltar: insertar en un cable",
    "searchPlaceholder": "Buscar nodos…",
    "grid": {
      "label": "Ajustar",
      "size": "Tamaño de la celda de la cuadrícula"
    },
    "zoomReset": "Zoom al 100 %",
    "zoomCenter": "Encajar todos los nodos",
    "focusOnSelect": "Centrar el nodo del elemento seleccionado en el lienzo",
    "nodeCount": "{count} nodos",
    "nodeCountOne": "{count} nodo",
    "container": {
      "defaultTitle": "Grupo",
      "ungroup": "Desagrupar (Ctrl+Mayús+G)"
    },
    "libraryMissing": "No se pudo cargar el editor de flujos.",
    "section": {
      "events": "Eventos",
      "signals": "Señales",
      "control": "Control",
      "data": "Datos",
      "math": "Matemáticas",
      "graphics": "Gráficos",
      "network": "Red",
      "files": "Archivos",
      "uiActions": "Acciones de UI"
    },
    "subsec": {
      "text": "Texto",
      "color": "Color",
      "size": "Tamaño",
      "position": "Posición",
      "visibility": "Estado y visibilidad",
      "lists": "Listas",
      "grids": "Tablas",
      "media": "Multimedia",
      "timeline": "Línea de tiempo",
      "myactions": "Mis acciones",
      "storage": "Almacenamiento"
    },
    "palette": {
      "filterPlaceholder": "Filtrar...",
      "filterAriaLabel": "Filtrar nodos",
      "listLabel": "Tipos de nodo",
      "clearFilter": "Borrar filtro",
      "emptyResults": "Sin resultados",
      "itemHint": " (arrastra al editor o doble-click para añadir)"
    },
    "badge": {
      "pbStrict": "Necesita el programa de escritorio: no funciona en una página del navegador",
      "pbConditional": "Necesita el programa de escritorio para archivos locales",
      "browserOnly": "Necesita una página web: no funciona en un programa compilado"
    },
    "tonePreview": "Vista previa del tono: los puertos cableados mandan al ejecutar",
    "copied": "{n} nodo{plural} copiado{plural}",
    "pasted": "{n} nodo{plural} pegado{plural}",
    "copyNothingSelected": "Nada que copiar: selecciona nodos primero",
    "unknownType": "Tipo de nodo desconocido: {type}",
    "subflow": {
      "needSelection": "Selecciona nodos primero (Ctrl+N necesita una selección)",
      "noNesting": "No se pueden anidar subflujos (solo un nivel)",
      "insideRefused": "No se puede crear un subflujo dentro de otro",
      "reservedName": "\"{name}\" es un nombre reservado (motor de flujos). Elige otro nombre de puerto.",
      "moduleExists": "El subflujo {name} ya existe"
    },
    "field": {
      "elementId": "ID del elemento",
      "totalColumns": "Columnas totales",
      "totalRows": "Filas totales",
      "row": "Fila",
      "column": "Columna",
      "text": "Texto",
      "value": "Valor",
      "color": "Color",
      "themeColorIndex": "Índice de color del tema (0-15)",
      "imageUrl": "URL de la imagen",
      "enabled": "Activado",
      "visible": "Visible",
      "checked": "Marcado",
      "message": "Mensaje",
      "sourceId": "ID de origen",
      "targetId": "ID de destino",
      "prefix": "Prefijo",
      "newAnimation": "Nueva animación",
      "width": "Ancho",
      "height": "Alto",
      "minwidth": "Ancho mínimo",
      "maxwidth": "Ancho máximo",
      "minheight": "Alto mínimo",
      "maxheight": "Alto máximo",
      "padding": "Relleno",
      "margin": "Margen",
      "fontsize": "Tamaño de fuente",
      "family": "Familia",
      "radius": "Radio",
      "radiusTL": "Radio sup. izq.",
      "radiusTR": "Radio sup. der.",
      "radiusBR": "Radio inf. der.",
      "radiusBL": "Radio inf. izq.",
      "degrees": "Grados",
      "nodesToo": "También los nodos",
      "referenceId": "ID de referencia",
      "after": "Después",
      "parentId": "ID del padre",
      "oldId": "ID anterior",
      "newId": "ID nuevo",
      "items": "Elementos",
      "position": "Posición",
      "index": "Índice",
      "fromIndex": "Desde índice",
      "toIndex": "Hasta índice",
      "sourceListId": "ID de la lista de origen",
      "targetListId": "ID de la lista de destino",
      "targetIndex": "Índice de destino",
      "jsonData": "Datos JSON",
      "jsonColumns": "Columnas JSON",
      "cells": "Celdas",
      "fromRow": "Desde fila",
      "toRow": "Hasta fila",
      "enable": "Activar",
      "pageSize": "Tamaño de página",
      "url": "URL",
      "fit": "Ajuste",
      "filter": "Filtro",
      "scale": "Escala",
      "offsetX": "Desplazamiento X",
      "offsetY": "Desplazamiento Y",
      "vol": "Volumen",
      "speed": "Velocidad",
      "seconds": "Segundos",
      "zIndex": "Índice Z",
      "hoverColor": "Color al pasar",
      "theme": "Tema",
      "pageName": "Nombre de la página",
      "autoHideMs": "Ocultar tras (ms)",
      "tooltip": "Información emergente",
      "iconClass": "Clase del icono",
      "className": "Nombre de clase",
      "attribute": "Atributo",
      "property": "Propiedad",
      "strokeColor": "Color del trazo",
      "fillColor": "Color de relleno",
      "lineWidth": "Grosor de línea",
      "x1": "X1",
      "y1": "Y1",
      "x2": "X2",
      "y2": "Y2",
      "x": "X",
      "y": "Y",
      "w": "An",
      "h": "Al",
      "src": "Origen",
      "labels": "Etiquetas",
      "values": "Valores",
      "seriesLabel": "Nombre de la serie",
      "label": "Etiqueta",
      "bgColor": "Color de fondo",
      "borderColor": "Color del borde",
      "datasetIndex": "Índice de la serie",
      "valueIndex": "Índice del valor",
      "title": "Título",
      "titleColor": "Color del título",
      "comment": "Comentario",
      "name": "Nombre",
      "type": "Tipo",
      "operation": "Operación",
      "timerName": "Nombre del temporizador",
      "milliseconds": "Milisegundos",
      "count": "Cantidad",
      "intervalMs": "Intervalo (ms)",
      "casesOutputs": "Casos (salidas)",
      "headerColor": "Color de cabecera",
      "code": "Código",
      "inputs": "Entradas",
      "outputs": "Salidas",
      "linked": "Vinculado",
      "operandA": "A",
      "operandB": "B",
      "path": "Ruta",
      "string": "Cadena",
      "argumentA": "Argumento A",
      "argumentB": "Argumento B",
      "array": "Lista",
      "item": "Elemento",
      "cases": "Casos",
      "default": "Predeterminado",
      "mode": "Modo",
      "min": "Mín.",
      "max": "Máx.",
      "color1": "Color 1",
      "color2": "Color 2",
      "format": "Formato",
      "locale": "Idioma",
      "weekday": "Día de la semana",
      "flowInputs": "Entradas de flujo",
      "elementIdA": "ID del elemento A",
      "elementIdB": "ID del elemento B",
      "method": "Método",
      "headersJson": "Cabeceras (JSON)",
      "body": "Cuerpo",
      "protocols": "Protocolos",
      "port": "Puerto",
      "content": "Contenido",
      "encoding": "Codificación",
      "level": "Nivel",
      "preset": "Preajuste",
      "frequency": "Frecuencia",
      "waveform": "Forma de onda",
      "volume": "Volumen",
      "attackS": "Ataque (s)",
      "decay": "Caída",
      "sustainLevel": "Sostenido (nivel)",
      "release": "Liberación",
      "duration": "Duración",
      "command": "Comando",
      "waitForResult": "Esperar el resultado",
      "voice": "Voz",
      "language": "Idioma",
      "rate": "Velocidad",
      "pitch": "Tono",
      "animation": "Animación",
      "timing": "Curva de tiempo",
      "loop": "Repetir",
      "reverse": "Invertir",
      "reset": "Reiniciar",
      "durationMultiplier": "Multiplicador de duración",
      "timeS": "Tiempo (s)",
      "eventName": "Nombre del evento",
      "signalName": "Nombre de la señal",
      "payload": "Datos",
      "useCapture": "Usar captura",
      "levels": "Niveles",
      "align": "Alinear",
      "offset": "Desplazamiento",
      "smooth": "Suave",
      "points": "Puntos (x,y;x,y;...)",
      "closed": "Cerrado",
      "r": "R",
      "startDeg": "Grado inicial",
      "endDeg": "Grado final",
      "fontSizePx": "Tamaño de fuente (px)",
      "angleDeg": "Ángulo (grados)",
      "scaleX": "Escala X",
      "scaleY": "Escala Y",
      "chartType": "Tipo de gráfico",
      "orientation": "Orientación",
      "showXAxis": "Mostrar eje X",
      "showYAxis": "Mostrar eje Y",
      "optionsJson": "Opciones (JSON)",
      "xPercent": "X (%)",
      "yPercent": "Y (%)",
      "key": "Clave",
      "case": "Caso",
      "result": "Resultado"
    },
    "inspector": {
      "type": "Tipo",
      "component": "Componente",
      "element": "Elemento",
      "elementNote": "Las salidas (onClick, onInput, etc.) se conectan a nodos Event_*. Esta entrada no se puede editar; elimínala y vuelve a arrastrar el componente para cambiarla.",
      "noFields": "Este nodo no tiene propiedades editables.",
      "wired": "entrada cableada",
      "missing": "falta",
      "pickSelectedId": "Usar el id del elemento seleccionado en el lienzo",
      "noSelection": "Selecciona primero un elemento en el lienzo",
      "remove": "Quitar",
      "addPair": "+ Añadir",
      "required": "Obligatorio"
    },
    "functionjs": {
      "addInput": "+ Añadir entrada",
      "addOutput": "+ Añadir salida",
      "typePass": "Pasar",
      "typeNumber": "Número",
      "typeString": "Texto",
      "typeBoolean": "Booleano",
      "edit": "Editar código",
      "external": "Abrir en el editor de código",
      "editTitle": "Editar código del script",
      "searchPlaceholder": "Buscar...",
      "fontSize": "Tamaño de letra",
      "fontFamily": "Tipo de letra",
      "fontSystem": "Del sistema, monoespaciada",
      "close": "Cerrar sin aplicar",
      "checkLabel": "Verificar",
      "checkTitle": "Verificar la sintaxis",
      "cancel": "Cancelar",
      "apply": "Aplicar (guardar)",
      "checkOk": "Sintaxis correcta",
      "syntaxError": "Error de sintaxis: {msg}",
      "unknownIdentifier": "Sintaxis correcta; identificador desconocido: {name}",
      "unknownIdentifiers": "Sintaxis correcta; identificadores desconocidos: {names}",
      "externalNotFound": "No se pudo iniciar ningún editor de código. Instala uno o indícalo en QUORLIN_CODE_EDITOR."
    },
    "help": {
      "title": "Ayuda",
      "example": "Ejemplo"
    },
    "supernode": {
      "ports": "Puertos del supernodo",
      "addInput": "+ Añadir entrada",
      "addOutput": "+ Añadir salida",
      "portsNote": "Cada puerto crea un nodo SubFlow_Input/Output dentro del subflujo. Conéctalos a los nodos internos.",
      "linked": "Vinculado",
      "duplicateName": "Ese nombre de puerto ya existe"
    },
    "tts": {
      "system": "Voz del sistema",
      "op": {
        "speak": "Hablar",
        "cancel": "Cancelar",
        "pause": "Pausa",
        "resume": "Reanudar"
      },
      "field": {
        "op": "Operación",
        "text": "Texto",
        "voice": "Voz",
        "lang": "Idioma",
        "rate": "Velocidad",
        "pitch": "Tono",
        "volume": "Volumen"
      }
    },
    "vars": {
      "filter": "Filtrar...",
      "clearFilter": "Borrar filtro",
      "title": "Variables",
      "add": "Añadir variable",
      "colName": "Nombre",
      "colValue": "Valor",
      "delete": "Borrar",
      "pickColor": "Elegir color",
      "duplicate": "Otra entrada tiene este nombre",
      "type": {
        "string": "Texto",
        "number": "Número",
        "boolean": "Booleano",
        "color": "Color"
      }
    },
    "consts": {
      "title": "Constantes",
      "add": "Añadir constante"
    },
    "tone": {
      "preset": {
        "custom": "Personalizado",
        "beep": "Pitido",
        "click": "Clic",
        "error": "Error",
        "buzz": "Zumbido",
        "alert": "Alerta",
        "success": "Éxito",
        "boop": "Bup",
        "marimba": "Marimba"
      }
    }
  },
  "timeline": {
    "title": "Línea de tiempo",
    "play": "Reproducir / pausa (Espacio)",
    "stop": "Detener (Esc)",
    "duration": "Duración (s)",
    "addKf": "Añadir fotograma clave (K)",
    "addKfSel": "Pistas seleccionadas",
    "addKfAll": "Todas las propiedades",
    "addKfCancel": "Cancelar",
    "prevKf": "Fotograma clave anterior",
    "nextKf": "Fotograma clave siguiente",
    "easing": "Curva",
    "delKf": "Eliminar fotogramas clave (Supr)",
    "loop": "Bucle",
    "autoRun": "Inicio automático",
    "empty": "Aún no hay pistas: selecciona un componente, toca una propiedad en el inspector y pulsa +Key.",
    "oneElement": "Selecciona primero un componente del lienzo.",
    "selectAttr": "Toca primero una propiedad animable en el inspector, o selecciona una pista.",
    "canvasMute": "Ocultar los componentes animados",
    "canvasSolo": "Mostrar solo los componentes animados",
    "delTrack": "Eliminar la pista",
    "kfValue": "Valor del fotograma clave",
    "mute": "Silenciar",
    "solo": "Solo",
    "snap": "Ajustar a los fotogramas clave",
    "scrollHint": "Mayús + rueda: desplazar; Ctrl + Mayús + rueda: ampliar",
    "valueMixed": "varios",
    "zoomReset": "Ver toda la animación",
    "confirmYes": "Eliminar",
    "confirmNo": "Cancelar",
    "anim": {
      "add": "Nueva animación",
      "rename": "Cambiar el nombre de la animación",
      "delete": "Eliminar la animación",
      "namePrompt": "Nombre de la animación",
      "nameExists": "Ya existe una animación con ese nombre.",
      "defaultName": "Animación",
      "select": "Animación activa",
      "deleteLast": "Debe quedar al menos una animación.",
      "deleteConfirm": "¿Eliminar la animación «{name}»?"
    }
  },
  "splash": {
    "tagline": "Diseña interfaces de escritorio de forma visual"
  },
  "welcome": {
    "title": "Bienvenido a Quorlin",
    "body": "Crea un proyecto nuevo o abre uno existente para empezar.",
    "new": "Nuevo proyecto",
    "load": "Abrir proyecto",
    "last": "Continuar con:"
  },
  "modal": {
    "confirmSaveBasePb": {
      "title": "¿Reemplazar el programa base?",
      "body": "El proyecto ya tiene un programa base (.pb), quizá con cambios tuyos. Si lo reemplazas, esos cambios se pierden.",
      "confirm": "Reemplazar",
      "cancel": "Conservar el mío"
    },
    "noCompiler": {
      "title": "No se encontró ningún compilador",
      "body": "{name} se ha guardado, pero no se encontró ningún compilador en este equipo, así que no se puede compilar ni abrir en el IDE del compilador. Elige ahora el programa del compilador (Quorlin lo recuerda) o inicia Quorlin con QUORLIN_COMPILER_HOME apuntando a la carpeta del compilador o con el compilador en el PATH.",
      "confirm": "Elegir el compilador…",
      "cancel": "Cerrar"
    },
    "confirmClose": {
      "body": "¿Cerrar Quorlin? Los cambios sin guardar se perderán.",
      "confirm": "Cerrar",
      "cancel": "Cancelar"
    },
    "confirmClear": {
      "title": "Vaciar el lienzo",
      "body": "Se quitarán todos los componentes, los flujos y las animaciones del diseño. Puedes deshacerlo con Ctrl+Z.",
      "confirm": "Vaciar",
      "cancel": "Cancelar"
    },
    "projectCancel": "Cancelar",
    "alertOk": "Aceptar",
    "confirmLoad": {
      "title": "Cambios sin guardar",
      "body": "El proyecto abierto tiene cambios sin guardar. ¿Abrir otro de todos modos? Los cambios se perderán.",
      "confirm": "Abrir sin guardar"
    },
    "replaceProgram": {
      "title": "¿Reemplazar el programa?",
      "body": "En {path} ya hay un archivo que no es la última compilación de este proyecto. ¿Reemplazarlo por {name}?",
      "confirm": "Reemplazar"
    },
    "closeProject": {
      "title": "Cerrar el proyecto",
      "body": "Hay cambios sin guardar. Si cierras el proyecto ahora, se perderán.",
      "confirm": "Cerrar sin guardar"
    },
    "deleteProject": {
      "title": "Eliminar el proyecto",
      "body": "Se borrará «{name}» con todos sus archivos. No se puede deshacer.",
      "confirm": "Eliminar"
    },
    "renameProject": {
      "title": "Renombrar el proyecto",
      "body": "Nuevo nombre para «{name}»:",
      "confirm": "Renombrar"
    },
    "saveComponent": {
      "title": "Guardar como componente",
      "body": "Nombre del componente en «Mis componentes»:",
      "confirm": "Guardar"
    },
    "deleteComponent": {
      "title": "Eliminar componente",
      "body": "¿Eliminar el componente «{name}» de «Mis componentes»? Los proyectos que ya lo usan no cambian.",
      "confirm": "Eliminar"
    },
    "exportModal": {
      "compilerPath": "Compilador",
      "iconPath": "Icono",
      "flags": {
        "constant": "Constante",
        "thread": "Ejecutable seguro para hilos",
        "subsystem": "Subsistema",
        "optimizer": "Optimizar el código",
        "icon": "Icono propio",
        "xp": "Estilo visual moderno",
        "administrator": "Pedir permisos de administrador",
        "user": "Permisos de usuario",
        "dpiaware": "Adaptado a DPI",
        "dllprotection": "Protección de bibliotecas",
        "ucrt": "Biblioteca de ejecución universal"
      },
      "standaloneSaved": "Aplicación independiente \"{name}\" guardada en {path}",
      "standaloneLocked": "El archivo del programa está en uso (quizá se está ejecutando): ciérralo y vuelve a exportar",
      "standaloneError": "No se pudo crear la aplicación independiente",
      "standaloneMissing": "No se encontraron estos archivos y quedan fuera de la aplicación: {files}",
      "titleHtml": "Exportar como página web",
      "titlePb": "Exportar el código fuente",
      "titleStandalone": "Exportar un ejecutable independiente",
      "noSelect": "Impedir la selección de texto",
      "debugOverlay": "Incluir el panel de depuración (Ctrl+`)",
      "includeResources": "Incluir los recursos",
      "idsAsConstants": "Identificadores como constantes",
      "saveBasePb": "Guardar el programa base (.pb)",
      "runAfterExport": "Compilar y ejecutar",
      "openPbp": "Abrir el proyecto del IDE",
      "browse": "Examinar…",
      "standaloneIcon": "Icono propio",
      "standaloneAutorun": "Iniciar al terminar",
      "standalonePath": "Guardar en",
      "standaloneSummary": "Aplicación: {name} · Recursos: {embed} · Icono: {icon}",
      "standaloneNoEmbed": "archivos junto al programa",
      "standaloneNoIcon": "icono predeterminado",
      "btnSaveHtml": "Guardar HTML",
      "btnSavePb": "Guardar el código",
      "btnSaveExe": "Crear el ejecutable",
      "copy": "Copiar",
      "close": "Cerrar"
    },
    "iconPicker": {
      "title": "Elegir icono",
      "library": "Biblioteca",
      "variant": "Estilo",
      "search": "Buscar iconos…",
      "loading": "Cargando iconos…",
      "noResults": "No hay resultados.",
      "close": "Cerrar",
      "count": "{shown} de {total} iconos",
      "targetGone": "El elemento para el que se eligió el icono ya no existe: no se ha cambiado nada.",
      "iconVariant:regular": "Normal",
      "iconVariant:fill": "Relleno",
      "iconVariant:light": "Ligero",
      "iconVariant:thin": "Fino",
      "iconVariant:bold": "Negrita",
      "iconVariant:duotone": "Dos tonos",
      "iconVariant:solid": "Sólido",
      "iconVariant:brands": "Marcas",
      "iconVariant:default": "Predeterminado",
      "iconVariant:ios": "iOS",
      "iconVariant:material": "Material"
    },
    "nineSlice": {
      "title": "Editor visual de cortes",
      "loadImage": "Cargar imagen",
      "zoom": "Zoom",
      "fit": "Ajustar",
      "empty": "Carga una imagen para colocar los cortes.",
      "hint": "Arrastra las guías sobre la imagen; los valores son píxeles de la imagen.",
      "top": "Arriba",
      "right": "Derecha",
      "bottom": "Abajo",
      "left": "Izquierda",
      "repeat": "Bordes",
      "repeatStretch": "Estirar",
      "repeatRepeat": "Repetir",
      "repeatRound": "Redondear",
      "fill": "Rellenar el centro",
      "cancel": "Cancelar",
      "save": "Guardar",
      "close": "Cerrar"
    }
  },
  "exportBase": {
    "noPort": "No hay ningún puerto libre entre 56789 y 57099 para el servidor de la interfaz.",
    "appTitle": "Programa base de la interfaz generada por Quorlin",
    "integrationPoint": "Punto de integración: este archivo incluye {name} y es tuyo; Quorlin no lo sobrescribe sin preguntar",
    "generalFlow": "Flujo general:",
    "step1": "1. Se abre la ventana y el módulo carga la interfaz en el navegador integrado (UI_Init).",
    "step2": "2. Cada evento de la interfaz llega a EventHandler con el id del elemento, el tipo y el valor.",
    "step3": "3. Responde en los Case de cada elemento y cambia la interfaz con los procedimientos UI_*.",
    "noElements": "Ningún elemento tiene configurado el evento «{event}»",
    "waitRegion": "La ventana transparente se muestra cuando llega su región (transparent_region)",
    "tabShortcut": "Tab como atajo de la ventana: el foco se queda en la vista web"
  },
  "toast": {
    "compiling": "Compilando {name}…",
    "compileStarted": "Compilado e iniciado: {name}",
    "compileFailed": {
      "request": "No se puede compilar: el nombre «{detail}» no sirve como carpeta del proyecto",
      "source": "No se puede compilar: falta el programa base {detail}",
      "start": "No se pudo iniciar el compilador: {detail}",
      "exit": "La compilación falló (código {detail}); no se inició nada",
      "noprogram": "El compilador no escribió un programa nuevo ({detail}); no se inició nada",
      "run": "El programa compilado no se pudo iniciar: {detail}",
      "timeout": "El compilador tardó demasiado y se detuvo: {detail}",
      "output": "El compilador escribió demasiada salida y se detuvo: {detail}",
      "pbp": "No se encontró el proyecto del IDE: {detail}",
      "pbpopen": "Ningún programa abre el proyecto del IDE: {detail}"
    },
    "exportSaved": "Página exportada: {name}",
    "sourceExported": "Código fuente exportado: {name}",
    "exportSaveError": "No se pudo guardar la exportación",
    "saveFolderUnwritable": "No se puede escribir en la carpeta del proyecto \"{folder}\", así que \"{file}\" no se guardó; puede que la carpeta sea de solo lectura o esté bloqueada.",
    "exportDownloaded": "Página descargada: {name}",
    "exportAssetsMissing": "No se pudieron copiar {count} archivos que la página necesita",
    "exportMediaMissing": "Estos archivos que nombra el diseño no se encontraron y quedan fuera de la página: {files}",
    "updateAvailable": "Hay una nueva versión disponible: {version}. Descárgala en {url}",
    "canvasCleared": "Lienzo vaciado",
    "elementsCopied": "{n} elemento{plural} copiado{plural}",
    "undo": "Deshecho",
    "redo": "Rehecho",
    "textAdded": "Texto añadido",
    "themeCreated": "Tema creado",
    "themeMinOne": "Debe quedar al menos un tema",
    "themeDeleted": "Tema eliminado",
    "themeForked": "Los temas integrados no se modifican: tu cambio está en «{name}»",
    "themeSaved": "Tema guardado",
    "idEmpty": "El id no puede estar vacío",
    "idExists": "Este id ya existe",
    "idUpdated": "Id actualizado",
    "idCopied": "Id copiado",
    "idInvalid": "Id no válido. Usa letras, números y _ y empieza por una letra o _",
    "unlinked": "Instancia desenlazada",
    "nameEmpty": "El nombre no puede estar vacío",
    "nameInvalid": "Nombre no válido. Usa letras, números y _ solamente",
    "nameSuggestion": "¿Quisiste decir: {suggestion}?",
    "nameExists": "Este nombre ya está en uso",
    "nameUpdated": "Nombre actualizado",
    "saving": "Guardando el proyecto...",
    "projectSaved": "Proyecto guardado",
    "projectSavedOk": "Proyecto guardado correctamente",
    "projectSavedAs": "Proyecto guardado con otro nombre",
    "autoSaved": "Guardado automático hecho",
    "projectSaveError": "No se pudo guardar el proyecto: no hay conexión con la aplicación",
    "projectSaveErrorStatus": "No se pudo guardar el proyecto (error {status}). {msg}",
    "projectLoadError": "No se pudo abrir el proyecto; el proyecto abierto no ha cambiado. {msg}",
    "projectLoaded": "Proyecto abierto",
    "errorOpenProject": "El archivo no es un proyecto válido",
    "projectExists": "Ya existe un proyecto con ese nombre",
    "projectCheckFailed": "No se pudo comprobar si el proyecto ya existe; no se ha escrito nada. Inténtalo de nuevo.",
    "projectNameRequired": "Escribe un nombre para el proyecto",
    "projectCreated": "Proyecto «{name}» creado",
    "projectCreateFailed": "No se pudo crear el proyecto «{name}». Tus cambios siguen sin guardar.",
    "projectDeleted": "Proyecto eliminado",
    "projectDeleteFailed": "No se pudo eliminar el proyecto «{name}»",
    "projectRenamed": "Proyecto renombrado a «{name}»",
    "errorRename": "No se pudo renombrar: {msg}",
    "errorRenameProject": "No se pudo renombrar el proyecto",
    "projectNameDots": "Un proyecto no puede llamarse «.» ni «..»: elige otro nombre",
    "projectNameCodeFolder": "«{name}» no puede ser el nombre de un proyecto: un nombre que termina en «.fnjs» queda reservado para la carpeta de código de un proyecto. Elige otro nombre",
    "invalidAction": "Acción no válida: no se puede mover un elemento dentro de sí mismo",
    "renderFailed": "No se pudieron dibujar {count} componentes; están marcados en el lienzo.",
    "sizePinned": "Límite fijado en {val}",
    "sizePinError": "No hay un valor que fijar. Asigna antes un ancho o un alto.",
    "thresholdCopied": "Umbral copiado: {val}",
    "noParent": "No hay elemento padre",
    "padreNoEncontrado": "No se encontró el padre",
    "parentNotInDom": "El padre no está dibujado en el lienzo",
    "parentSizeInvalid": "El tamaño del padre no es válido",
    "zipNeedsHost": "Los archivos de proyecto necesitan el editor de escritorio.",
    "zipExporting": "Empaquetando el proyecto en un ZIP...",
    "zipExported": "Proyecto exportado en {path}",
    "zipExportError": "No se pudo exportar el proyecto: {msg}",
    "zipImporting": "Importando el proyecto...",
    "zipImportProgress": "Importando el proyecto... {done} de {total} archivos",
    "zipImportSkipped": "{count} entradas del zip no se han extraído: nombres inseguros, enlaces, archivos especiales o archivos de otros proyectos.",
    "zipImportError": "No se pudo importar el proyecto; no se ha cambiado nada: {msg}",
    "canvasEmpty": "El lienzo está vacío: añade algún componente antes de la vista previa",
    "generatingPreview": "Generando la vista previa...",
    "previewError": "No se pudo abrir la vista previa",
    "mediaReadFailed": "No se pudo leer el archivo {name}.",
    "mediaNoName": "No se encontró un nombre libre para {name} en el proyecto.",
    "mediaRenamed": "Ya hay otro archivo llamado {name} en el proyecto: este se ha guardado como {saved}.",
    "mediaUploadFailed": "{name} no se pudo guardar en la carpeta del proyecto y faltará al volver a abrirlo ({msg}). Vuelve a elegirlo.",
    "mediaNoProject": "no hay ningún proyecto abierto",
    "assetsCopied": "{total} archivo{plural} copiado{plural} al proyecto",
    "assetsError": "No se copiaron todos los archivos de la exportación: {msg}",
    "componentSaveSelectOne": "Selecciona exactamente un elemento para guardarlo como componente",
    "componentNameRequired": "El componente necesita un nombre",
    "componentSaveFailed": "No se pudieron guardar los componentes (el almacenamiento está lleno o desactivado); no se ha cambiado nada",
    "componentDeleteFailed": "No se pudo borrar el componente (el almacenamiento no responde); sigue en la lista",
    "componentSaved": "Componente guardado",
    "componentDeleted": "Componente eliminado",
    "componentInserted": "Componente «{name}» insertado",
    "exportEmpty": "No hay componentes que exportar",
    "exportSuccess": "Componentes exportados",
    "importError": "El archivo no contiene componentes válidos",
    "importSuccess": "Componentes importados",
    "importSkipped": "{n} de {total} componentes estaban dañados y no se importaron",
    "noEmbeddedAssets": "Sin los recursos incluidos, las fuentes locales del diseño no viajarán con él",
    "exportSavedOk": "Exportación guardada",
    "fileSaved": "Archivo guardado: {name}",
    "exportCopied": "Copiado al portapapeles",
    "exportCopyError": "No se pudo copiar: el texto queda seleccionado",
    "fileNameNotUtf8": "El nombre del archivo elegido no es texto válido (UTF-8), así que no se puede usar: {name}. Cambie el nombre del archivo y vuelva a elegirlo."
  },
  "theme": {
    "editedCopy": "editado",
    "newName": "Tema {n}",
    "customColor": "Personalizado",
    "tokens": {
      "empty": "-- Sin color --",
      "accentPrimary": "Acento 1",
      "accentSecondary": "Acento 2",
      "accentMod2": "Acento 3",
      "bgPage": "Fondo Página",
      "bgPanel": "Fondo Panel 1",
      "bgPanelMod1": "Fondo Panel 2",
      "bgPanelMod2": "Fondo Panel 3",
      "textPrimary": "Texto 1",
      "textSecondary": "Texto 2",
      "textMod2": "Texto 3",
      "border": "Bordes",
      "surface": "Superficies",
      "extra1": "Extra 1",
      "extra2": "Extra 2",
      "extra3": "Extra 3",
      "extra4": "Extra 4",
      "__custom__": "✏ Personalizado..."
    },
    "builtIn": {
      "estudioOscuro": "Estudio Oscuro",
      "atardecerCalido": "Atardecer Cálido",
      "neonCyberpunk": "Neón Cyberpunk",
      "nordicoOscuro": "Nórdico Oscuro",
      "obsidianaMonocromo": "Obsidiana Monocromo",
      "limpioYClaro": "Limpio y Claro",
      "cremaCalido": "Crema Cálido",
      "ventiscaNordica": "Ventisca Nórdica",
      "esmeraldaClaro": "Esmeralda Claro",
      "corporativoAltaVisibilidad": "Corporativo Alta Visibilidad"
    }
  },
  "selectEmpty": "Sin opciones",
  "sortableNoPull": "No se pueden sacar elementos de esta lista",
  "sortableNoDrop": "No se pueden soltar elementos en esta lista",
  "list": {
    "dropHint": "Suelta componentes aquí",
    "dragToReorder": "Arrastra para reordenar",
    "deleteConfirm": "¿Eliminar?",
    "deleteOk": "Ok",
    "deleteCancel": "Cancelar"
  },
  "header": {
    "themeToggle": {
      "dark": "Tema oscuro del editor",
      "light": "Tema claro del editor"
    }
  },
  "help": {
    "title": "Ayuda de Quorlin",
    "close": "Cerrar"
  },
  "about": {
    "hint": "Pulsa F1 para ver los atajos de teclado; el botón Ayuda abre la guía de uso."
  },
  "shortcuts": {
    "title": "Atajos de teclado",
    "subtitle": "Teclas y gestos del editor, por zona. Pulsa F1 para abrir o cerrar esta lista.",
    "sectionGlobal": "General",
    "sectionCanvas": "Lienzo",
    "sectionFlow": "Flujo",
    "sectionTimeline": "Línea de tiempo",
    "sectionInspector": "Inspector",
    "sectionModals": "Diálogos",
    "sectionTree": "Árbol de componentes",
    "gestureDrag": "Arrastrar",
    "gestureClick": "Clic",
    "gestureWheel": "Rueda",
    "gestureDoubleClick": "Doble clic",
    "items": {
      "global": {
        "shortcuts": "Mostrar u ocultar esta lista de atajos",
        "preview": "Vista previa del proyecto",
        "exportRun": "Exportar el código fuente y descargarlo",
        "undo": "Deshacer",
        "redo": "Rehacer",
        "save": "Guardar el proyecto",
        "zoomIn": "Ampliar la página",
        "zoomOut": "Reducir la página",
        "zoomReset": "Restablecer el zoom al 100 %",
        "focusCycle": "Mover el foco entre los elementos de la zona activa",
        "zoneNav": "Pasar entre la columna, el lienzo y el inspector",
        "closeOverlay": "Cerrar el diálogo o la capa visible",
        "copyPbTooltip": "Copiar el código de la ayuda de código visible",
        "zoomWheel": "Zoom de la página con la rueda",
        "debugOverlay": "Mostrar u ocultar el panel de depuración (en la vista previa y las páginas exportadas)"
      },
      "canvas": {
        "copy": "Copiar los elementos seleccionados",
        "paste": "Pegar elementos del portapapeles",
        "duplicate": "Duplicar la selección",
        "layoutCol": "Disposición en columna",
        "layoutRow": "Disposición en fila",
        "padUp": "Aumentar el relleno",
        "padDown": "Reducir el relleno",
        "moveUp": "Subir la selección",
        "moveDown": "Bajar la selección",
        "delete": "Eliminar la selección (y sus nodos de flujo)",
        "deleteOnlyElements": "Eliminar solo la selección (conservar sus nodos de flujo)",
        "deselect": "Quitar la selección y pasar al inspector",
        "inlineCommit": "Confirmar la edición del texto",
        "inlineNewLine": "Nueva línea al editar el texto",
        "inlineCancel": "Cancelar la edición del texto",
        "colorText": "Colorear el texto seleccionado",
        "multiClick": "Añadir o quitar un elemento de la selección múltiple",
        "marqueeAdd": "Selección por rectángulo que se suma a la selección",
        "floatReparent": "Llevar un elemento flotante a otro contenedor (queda donde lo sueltas)",
        "floatDistribute": "Distribuir elementos flotantes con el hueco mayor (en lugar del menor)",
        "floatDistributeFixed": "Distribuir elementos flotantes sin mover los extremos (huecos iguales)"
      },
      "flow": {
        "copy": "Copiar los nodos seleccionados",
        "paste": "Pegar nodos en el puntero",
        "duplicate": "Duplicar los nodos seleccionados",
        "superNode": "Crear un nodo de subflujo con la selección",
        "group": "Agrupar la selección",
        "ungroup": "Desagrupar los grupos seleccionados",
        "delete": "Eliminar los nodos y cables seleccionados",
        "exitSub": "Salir del subflujo",
        "renameCommit": "Confirmar el nuevo nombre de un grupo o puerto",
        "multiClick": "Añadir o quitar un nodo o punto de paso de la selección múltiple",
        "altGroup": "Soltar un nodo en un grupo o cable, o sacarlo",
        "mute": "Silenciar / activar los nodos seleccionados",
        "breakpoint": "Poner o quitar un punto de interrupción en los nodos seleccionados",
        "hidePorts": "Ocultar o mostrar los puertos sin conectar de un nodo",
        "distributeMax": "Distribuir nodos con el hueco mayor (en lugar del menor)",
        "distributeFixed": "Distribuir nodos sin mover los extremos (huecos iguales)"
      },
      "timeline": {
        "play": "Reproducir / pausar la animación activa",
        "addKey": "Añadir un fotograma clave de la última propiedad editada",
        "stop": "Detener y volver el cabezal al inicio",
        "deleteKf": "Eliminar los fotogramas clave seleccionados",
        "frameBack": "Cabezal un fotograma atrás",
        "frameFwd": "Cabezal un fotograma adelante",
        "copyKf": "Copiar los fotogramas clave seleccionados",
        "pasteKf": "Pegar fotogramas clave en el cabezal"
      },
      "tl": {
        "copyDrag": "Duplicar fotogramas clave al arrastrar",
        "scaleDrag": "Escalar fotogramas clave alrededor del cabezal",
        "noSnap": "Arrastrar el cabezal sin ajuste magnético",
        "kfClick": "Añadir o quitar un fotograma clave de la selección (sin arrastrar)",
        "trackClick": "Añadir o quitar una pista de la selección múltiple",
        "zoomPointer": "Zoom de la línea de tiempo en el puntero",
        "hScroll": "Desplazar el tiempo en horizontal"
      },
      "inspector": {
        "commit": "Confirmar un campo de texto (ID, nombre, sufijo…)",
        "toggleGroup": "Seleccionar varios botones conmutables del mismo grupo",
        "ctrlSnap": "Imán apagado: Ctrl+arrastrar se ajusta al paso; imán encendido: arrastrar se ajusta, Ctrl+arrastrar es libre"
      },
      "modals": {
        "fnjsApply": "Aplicar los cambios y cerrar el editor de scripts",
        "fnjsTab": "Insertar 2 espacios en el código",
        "fnjsFindNext": "Buscar la siguiente coincidencia",
        "fnjsFindPrev": "Buscar la coincidencia anterior",
        "fnjsEscape": "Cerrar el editor de scripts / borrar la búsqueda",
        "pickerNav": "Recorrer la lista de proyectos",
        "pickerOpen": "Abrir el proyecto seleccionado",
        "pickerClose": "Cerrar la lista de proyectos o una ventana emergente",
        "saveComponent": "Confirmar el guardado de un componente"
      },
      "tree": {
        "range": "Seleccionar un intervalo desde el ancla",
        "rangeAdd": "Añadir un intervalo a la selección",
        "toggle": "Añadir o quitar un nodo de la selección"
      }
    },
    "keyCtrl": "Ctrl",
    "keyShift": "Mayús",
    "keyAlt": "Alt"
  },
  "picker": {
    "eyedropper": "Tomar un color de la pantalla",
    "dragSwatch": "Arrastra el color a un hueco personalizado",
    "customColors": "Colores personalizados",
    "noHost": "No hay comunicación con el host (window.pb_event).",
    "hexInvalid": "«{value}» no es un color: escribe 3, 4, 6 u 8 dígitos hexadecimales (RGB, RGBA, RRGGBB o RRGGBBAA)"
  },
  "export": {
    "moduleTitle": "Módulo de interfaz generado por Quorlin",
    "exportedOn": "Exportado el",
    "elementsInUI": "Elementos de la interfaz:",
    "basicUsage": "Uso básico:",
    "requiredFolders": "Carpetas necesarias junto al ejecutable:"
  },
  "fonts": {
    "localGroup": "Fuentes Locales",
    "noFolderAccess": "Este navegador no puede abrir carpetas (File System Access API). Añade a mano las reglas CSS @font-face de tus fuentes.",
    "firstRun": "Elige la carpeta de proyectos para activar las fuentes locales.",
    "notNow": "Ahora no",
    "choose": "Seleccionar"
  }
};

function _qlEmbeddedSpanish() {
  return _LOCALE_ES_EMBEDDED;
}

window._qlEmbeddedSpanish = _qlEmbeddedSpanish;
// Read and set live by other files, the host or tests: the property is this file's variable.
Object.defineProperties(window, {
  _LOCALE_ES_EMBEDDED: { get: () => _LOCALE_ES_EMBEDDED, set: (v) => { _LOCALE_ES_EMBEDDED = v; }, enumerable: true, configurable: true },
});
})();
